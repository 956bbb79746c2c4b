/*
 * Checks that fractions keep their decimal point while the C library's locale uses a comma. The
 * fixture builds one locale for the suite, switches the process to it before each test and returns
 * to "C" afterwards. The tests then take fractions through different layers: the bare JSON parser
 * and formatter, the settings file, a stream message and commands sent through the dispatcher.
 * Code that leaned on strtod or printf would cut a value at the point or write a comma, and the
 * exact values and texts expected here would differ.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <future>

#include "core/json/parse.hpp"
#include "core/json/write.hpp"
#include "core/runtime/runtime.hpp"
#include "framework/dispatcher.hpp"
#include "settings/settings_file.hpp"
#include "startup/startup.hpp"
#include "state/app_config_json.hpp"
#include "stream_protocol/server_message.hpp"
#include "tests/support/decimal_comma_locale.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

// Puts the whole process under German number formatting, as GTK's start-up does with LANG=de_DE.UTF-8.
class DecimalComma : public ::testing::Test {
protected:
    // Generating the locale takes seconds: once for the suite.
    static void SetUpTestSuite() { locale_ = new test::DecimalCommaLocale(); }
    static void TearDownTestSuite() {
        delete locale_;
        locale_ = nullptr;
    }
    // A fatal failure here keeps the test body from running, so no test can pass merely because
    // the comma locale was not loaded.
    void SetUp() override {
        ASSERT_EQ(locale_->problem(), "");
        ASSERT_NE(std::setlocale(LC_ALL, test::DecimalCommaLocale::kName), nullptr);
        // The locale really is in force: the C library now reads "2.5" as 2.
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        ASSERT_EQ(std::strtod("2.5", nullptr), 2.0);
    }
    // setlocale acts on the whole process, so a locale left in force would reach later tests in
    // the same binary.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

    static test::DecimalCommaLocale* locale_;
};

test::DecimalCommaLocale* DecimalComma::locale_ = nullptr;

TEST_F(DecimalComma, NumbersReadAndWriteAsUnderC) {
    struct Case {
        const char* text;
        double value;
        const char* written;
    };
    // Too small a number is not an error: 1e-400 reads as 0. On writing, 0.00001 stays in plain
    // decimals but 1e-7 takes an exponent, and whole values keep ".0".
    const Case cases[] = {{"0.5", 0.5, "0.5"},    {"25.0", 25.0, "25.0"},       {"-1.25e3", -1250.0, "-1250.0"},
                          {"1e-7", 1e-7, "1e-7"}, {"0.00001", 1e-5, "0.00001"}, {"1.5E+16", 1.5e16, "1.5e+16"},
                          {"1e-400", 0.0, "0.0"}, {"2.5e-3", 0.0025, "0.0025"}};
    for (const auto& c : cases) {
        auto v = json::parse(c.text);
        ASSERT_TRUE(v.ok()) << c.text << ": " << v.error();
        EXPECT_DOUBLE_EQ(v->as_number(), c.value) << c.text;
        EXPECT_EQ(json::format_double(v->as_number()), c.written) << c.text;
    }
    // Overflow is refused, unlike underflow above. Column 5 is the last character of "1e400".
    auto big = json::parse("1e400");
    ASSERT_FALSE(big.ok());
    EXPECT_EQ(big.error(), "number out of range at line 1 column 5");
}

TEST_F(DecimalComma, ASettingsFileWithFractionsIsReadAndRewrittenByteForByte) {
    test::TempHome home;
    AppConfig c = AppConfig::default_config();
    c.api_key = "k";
    c.rpc_url = "https://rpc.example/";
    c.strategy.target_profit_pct = 37.5;
    c.quick_buy_amounts_sol = {0.05, 0.25, 1.5};
    std::string text = config_to_file_text(c);
    // Looks at the text itself, since a writer and a reader that both used the comma could still
    // agree with each other.
    ASSERT_NE(text.find("37.5"), std::string::npos);
    home.write(".quindarex-app/config.json", text);

    AppConfig loaded = load_config_from_disk();
    EXPECT_EQ(loaded.rpc_url, "https://rpc.example/");
    EXPECT_EQ(loaded.strategy.target_profit_pct, 37.5);
    EXPECT_EQ(loaded.quick_buy_amounts_sol, (std::vector<double>{0.05, 0.25, 1.5}));
    ASSERT_TRUE(save_config_to_disk(loaded).ok());
    EXPECT_EQ(home.read(".quindarex-app/config.json"), text);
}

TEST_F(DecimalComma, StreamPricesDecode) {
    auto m = stream_protocol::decode_server_message(
        R"({"type":"liquidity_snapshot","position_id":1,"bands":[{"slippage_bps":100,"max_tokens":5,"coverage_pct":62.5}],"liquidity_trend":"up","server_time_ms":2})");
    ASSERT_TRUE(m.ok()) << m.error();
    // get_if gives null when the variant holds another message type, so the pointer is checked
    // before use.
    const auto* snap = std::get_if<stream_protocol::server::LiquiditySnapshot>(&*m);
    ASSERT_NE(snap, nullptr);
    ASSERT_EQ(snap->bands.size(), 1u);
    EXPECT_EQ(snap->bands[0].coverage_pct, 62.5);
    EXPECT_NE(stream_protocol::encode_server_message(*m).find("\"coverage_pct\":62.5"), std::string::npos);
}

TEST_F(DecimalComma, BridgeArgumentsWithFractionsAreAccepted) {
    test::TempHome home;
    Runtime rt;
    PlatformServices platform;
    Dispatcher dispatcher(CommandContext{make_shared_state(AppConfig::default_config()), &platform, rt.executor()},
                          build_command_table());
    // Sends one command and waits for its answer. The callback holds p by reference, so this frame
    // must outlast it; f.get() blocks until the answer is set.
    auto call = [&](const std::string& name, const std::string& args) {
        auto parsed = json::parse(args);
        EXPECT_TRUE(parsed.ok()) << parsed.error();
        std::promise<CommandAnswer> p;
        auto f = p.get_future();
        EXPECT_TRUE(dispatcher.dispatch(CommandCall{name, std::move(parsed).value()},
                                        [&p](CommandAnswer a) { p.set_value(std::move(a)); }));
        return f.get();
    };
    AppConfig next = AppConfig::default_config();
    next.api_key = "k";
    next.strategy.stop_loss_pct = 12.75;
    next.quick_buy_amounts_usd1 = {2.5, 10.0};
    auto saved = call("save_config", R"({"config":)" + config_to_compact(next) + "}");
    ASSERT_TRUE(saved.ok()) << saved.error();
    auto got = call("get_config", "{}");
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_EQ(*got, config_to_compact(next));
    // Reads the file as well, because get_config alone would not show that the fraction reached
    // the disk.
    EXPECT_EQ(load_config_from_disk().strategy.stop_loss_pct, 12.75);
}

}  // namespace
}  // namespace quindarex
