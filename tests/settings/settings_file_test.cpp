/*
 * Checks that the settings record survives the way to config.json and back, and that a file which
 * does not read as a complete record yields the defaults as a whole. The SettingsFile tests work
 * on real files in a temporary home folder and look at permissions, layout, fallback and the
 * warning that goes with it. The ConfigRecord tests skip the disk and read records straight from
 * JSON text. Many faulty inputs are made from one valid text, kRequiredOnly, by a single edit.
 */
#include "settings/settings_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/json/parse.hpp"
#include "state/app_config_json.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

// Holds the members that have no default, so leaving out one of them is a fault. Other tests edit
// this text by searching for pieces such as "tip_lamports": 5000 with their exact spacing. When a
// piece is not found, std::string::replace throws, so a change here has to be carried into those
// searches. The whole numbers 30 and 0 in floating-point members are used by
// IntegerForFloatReadsAndSavesAsFloat.
const char* kRequiredOnly = R"({
  "wallet_pubkeys": ["W1"],
  "strategy": {"target_profit_pct": 30, "stop_loss_pct": 7.5, "trailing_stop_pct": 0},
  "send_mode": "rpc",
  "tip_lamports": 5000,
  "sell_on_graduation": false,
  "deadline_timeout_sec": 60
})";

class SettingsFile : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so files written by one test are not
    // seen by the next.
    test::TempHome home;
    void write_config(const std::string& text) { home.write(".quindarex-app/config.json", text); }
};

TEST_F(SettingsFile, NoFileGivesDefaultsAndFirstSaveCreatesFolderOwnerOnly) {
    EXPECT_EQ(load_config_from_disk(), AppConfig::default_config());
    ASSERT_TRUE(save_config_to_disk(AppConfig::default_config()).ok());
    struct stat st {};
    ASSERT_EQ(stat((home.config_dir() / "config.json").c_str(), &st), 0);
    // The mask removes the file type bits that st_mode also carries and leaves the permissions:
    // 0600 lets the owner alone read and write, and 0700 on the folder lets the owner alone enter
    // it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(home.config_dir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(load_config_from_disk(), AppConfig::default_config());

    // A folder left world-readable by an earlier version is narrowed on the next save.
    ASSERT_EQ(chmod(home.config_dir().c_str(), 0755), 0);
    ASSERT_TRUE(save_config_to_disk(AppConfig::default_config()).ok());
    ASSERT_EQ(stat(home.config_dir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(SettingsFile, StaleTemporaryFileIsNarrowedToOwnerOnly) {
    home.write(".quindarex-app/config.json.tmp", "old");
    // Opening a file that already exists does not change its mode. If a save writes through this
    // leftover and renames it, the 0644 would end up on config.json, which holds the API key,
    // unless the mode is set as well.
    chmod((home.config_dir() / "config.json.tmp").c_str(), 0644);
    ASSERT_TRUE(save_config_to_disk(AppConfig::default_config()).ok());
    struct stat st {};
    ASSERT_EQ(stat((home.config_dir() / "config.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsFile, RequiredOnlyFileTakesMissingKeyDefaults) {
    write_config(kRequiredOnly);
    AppConfig c = load_config_from_disk();
    EXPECT_EQ(c.wallet_pubkeys, std::vector<std::string>{"W1"});
    EXPECT_EQ(c.strategy.target_profit_pct, 30.0);
    // This member is missing from the file's strategy, so defaults are filled in inside the nested
    // record as well as at the top level.
    EXPECT_EQ(c.strategy.breakeven_trail_pct, 20.0);
    EXPECT_EQ(c.send_mode, "rpc");
    EXPECT_EQ(c.tip_lamports, 5000u);
    EXPECT_FALSE(c.sell_on_graduation);
    EXPECT_EQ(c.deadline_timeout_sec, 60u);
    AppConfig d = AppConfig::default_config();
    EXPECT_EQ(c.currency, d.currency);
    EXPECT_EQ(c.slippage_bps, d.slippage_bps);
    EXPECT_EQ(c.quick_sell_pcts, d.quick_sell_pcts);
    EXPECT_EQ(c.api_key, std::nullopt);
}

TEST_F(SettingsFile, FaultyFilesGiveTheDefaultsAsAWhole) {
    const std::string base = kRequiredOnly;
    // Puts a member right after the opening brace. For a member the base already has, such as
    // send_mode, this makes a duplicate key, which is a fault and not a case of the last one
    // winning.
    auto with = [&](const std::string& member) {
        std::string t = base;
        t.insert(t.find('{') + 1, "\n  " + member + ",");
        return t;
    };
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = base;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // A number with a decimal point is refused for an integer member even when its value is whole,
    // as with 1000000.0. Null is refused for rpc_url and currency, although other members such as
    // api_key accept it.
    std::string cases[] = {
        R"({"strategy": {"target_profit_pct": 1, "stop_loss_pct": 1, "trailing_stop_pct": 1}, "send_mode": "rpc",
            "tip_lamports": 1, "sell_on_graduation": true, "deadline_timeout_sec": 1})",  // no wallet_pubkeys
        replaced("\"tip_lamports\": 5000", "\"tip_lamports\": 1000000.0"),
        replaced("\"tip_lamports\": 5000", "\"tip_lamports\": -1"),
        with(R"("rpc_url": null)"),
        with(R"("currency": null)"),
        with(R"("slippage_bps": 70000)"),
        with(R"("auto_lock_minutes": -1)"),
        with(R"("send_mode": "x")"),  // duplicate key
        base + " x",                  // text after the record
        "[]",
        "\"text\"",
        "not json",
        std::string("{\"wallet_pubkeys\": [\"\xff\"]}"),  // not UTF-8
    };
    for (const auto& text : cases) {
        write_config(text);
        // Comparing the whole record shows that nothing is kept from a faulty file: the wallet
        // "W1" in most of these texts must not show up beside default values.
        EXPECT_EQ(load_config_from_disk(), AppConfig::default_config()) << text;
    }
}

// A file set aside for the defaults is named on the diagnostics log: the member at fault and why, never a value,
// since the file holds the API key.
TEST_F(SettingsFile, AFileReplacedByTheDefaultsIsWarnedOfByItsMemberWithoutItsValues) {
    const std::string secret = "qx_live_never_in_the_log_91c4";
    const std::string base = kRequiredOnly;
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = base;
        t.replace(t.find(from), from.size(), to);
        // Cutting off the base's opening brace lets api_key go in as the first member. The secret
        // is thus in each edited text, also where the edit itself does not contain it.
        return "{\"api_key\": \"" + secret + "\"," + t.substr(1);
    };
    // A fault names its member by path, with a dot for a nested record and an index from zero for
    // a list, so the second watch wallet is watch_wallets[1]. An array is read by position: its
    // one element fills api_key, which makes wallet_pubkeys the first required member missing.
    // Faults of the text as a whole have an empty member name.
    struct Case {
        std::string text;
        ConfigFault fault;
    } cases[] = {
        {replaced("  \"wallet_pubkeys\": [\"W1\"],\n", ""), {"wallet_pubkeys", "is missing"}},
        {replaced("\"stop_loss_pct\": 7.5, ", ""), {"strategy.stop_loss_pct", "is missing"}},
        {replaced("\"tip_lamports\": 5000", "\"tip_lamports\": \"" + secret + "\""),
         {"tip_lamports", "has the wrong type or an invalid value"}},
        {replaced("\"sell_on_graduation\": false", "\"sell_on_graduation\": \"" + secret + "\""),
         {"sell_on_graduation", "has the wrong type or an invalid value"}},
        {replaced("\"stop_loss_pct\": 7.5", "\"stop_loss_pct\": \"" + secret + "\""),
         {"strategy.stop_loss_pct", "has the wrong type or an invalid value"}},
        {replaced("\"send_mode\": \"rpc\"",
                  "\"send_mode\": \"rpc\", \"watch_wallets\": [{\"pubkey\": \"P\"}, {\"label\": \"" + secret + "\"}]"),
         {"watch_wallets[1].pubkey", "is missing"}},
        {replaced("\"send_mode\": \"rpc\"", "\"send_mode\": \"rpc\", \"send_mode\": \"rpc\""),
         {"send_mode", "is given twice"}},
        {"[\"" + secret + "\"]", {"wallet_pubkeys", "is missing"}},
        {"\"" + secret + "\"", {"", "is not a record"}},
        {"{\"api_key\": \"" + secret + "\"", {"", "is not one JSON value in UTF-8"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(config_fault(c.text), c.fault) << c.text;
        write_config(c.text);
        // The capture has to start right before the load and end right after it. The whole output
        // is compared, so a second line would fail the test as well.
        testing::internal::CaptureStderr();
        EXPECT_EQ(load_config_from_disk(), AppConfig::default_config()) << c.text;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log, "warn event=settings_replaced_by_defaults member=\"" + c.fault.member + "\" reason=\"" +
                           c.fault.problem + "\"\n")
            << c.text;
        EXPECT_EQ(log.find(secret), std::string::npos) << log;
    }

    // A file that reads says nothing, and no file at all is the first start's usual case.
    EXPECT_EQ(config_fault(kRequiredOnly), std::nullopt);
    // The order matters: the first pass replaces the faulty file left by the loop above with a
    // valid one, and the second removes it to get the case of no file.
    for (bool file : {true, false}) {
        if (file) write_config(kRequiredOnly);
        if (!file) std::filesystem::remove(home.config_dir() / "config.json");
        testing::internal::CaptureStderr();
        (void)load_config_from_disk();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << file;
    }
}

TEST_F(SettingsFile, IntegerForFloatReadsAndSavesAsFloat) {
    write_config(kRequiredOnly);
    AppConfig c = load_config_from_disk();
    ASSERT_TRUE(save_config_to_disk(c).ok());
    std::string text = home.read(".quindarex-app/config.json");
    // The file held 30 and 0 without a decimal point. Saving writes the member's own type, so they
    // come back as 30.0 and 0.0.
    EXPECT_NE(text.find("\"target_profit_pct\": 30.0"), std::string::npos);
    EXPECT_NE(text.find("\"trailing_stop_pct\": 0.0"), std::string::npos);
}

TEST_F(SettingsFile, SaveWritesTheFileLayoutAndIsByteStable) {
    AppConfig c;
    c.api_key = "k";
    c.watch_wallets = {WatchWalletConfig{"P1", std::nullopt, 0.2, 5.0, true},
                       WatchWalletConfig{"P2", std::string("Friend"), 0.1, 5.0, false}};
    c.strategy.take_profit_levels = {TakeProfitLevel{50.0, 25.0, 0.0}};
    ASSERT_TRUE(save_config_to_disk(c).ok());
    std::string first = home.read(".quindarex-app/config.json");
    // Calling rfind with position 0 looks at the start of the text alone, so this pins the first
    // members, their order and the two-space indent.
    EXPECT_EQ(first.rfind("{\n  \"api_key\": \"k\",\n  \"rpc_url\": \"\",\n  \"wallet_pubkeys\": [],\n", 0), 0u);
    EXPECT_NE(first.find("\"take_profit_levels\": [\n      {\n        \"profit_pct\": 50.0,"), std::string::npos);
    // An unset optional key is written as null here, unlike a wallet's label, which is left out
    // altogether.
    EXPECT_NE(first.find("\"astralane_api_key\": null,"), std::string::npos);
    EXPECT_EQ(first.back(), '}');
    // A wallet without a label has no label key; one with a label keeps it.
    auto p1 = first.find("\"pubkey\": \"P1\"");
    auto p2 = first.find("\"pubkey\": \"P2\"");
    // The slice runs from the first wallet's pubkey to the second's, so a label written for the
    // first would fall inside it.
    EXPECT_EQ(first.substr(p1, p2 - p1).find("label"), std::string::npos);
    EXPECT_NE(first.find("\"label\": \"Friend\""), std::string::npos);

    AppConfig back = load_config_from_disk();
    EXPECT_EQ(back, c);
    // Saving what was just read must give the same bytes, so a load followed by a save leaves an
    // unchanged file as it was.
    ASSERT_TRUE(save_config_to_disk(back).ok());
    EXPECT_EQ(home.read(".quindarex-app/config.json"), first);
}

TEST_F(SettingsFile, UnknownKeysAreDroppedOnTheNextSave) {
    std::string text = kRequiredOnly;
    // Position 1 is just behind the opening brace. Unknown members do not make the load fail, but
    // the record has no place for them, so the save cannot write them back.
    text.insert(1, "\"future_key\": {\"deep\": [1, 2]},");
    write_config(text);
    AppConfig c = load_config_from_disk();
    EXPECT_EQ(c.send_mode, "rpc");
    ASSERT_TRUE(save_config_to_disk(c).ok());
    EXPECT_EQ(home.read(".quindarex-app/config.json").find("future_key"), std::string::npos);
}

TEST_F(SettingsFile, SaveFailsWithTheCreateDirText) {
    // A regular file takes the folder's name, so creating the folder fails even for a user whom
    // permissions would not stop.
    home.write(".quindarex-app", "a file where the folder should be");
    auto r = save_config_to_disk(AppConfig::default_config());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind("Failed to create config dir: ", 0), 0u) << r.error();
}

TEST_F(SettingsFile, ReadBoolLooksAtTheRawJsonOnly) {
    EXPECT_TRUE(read_bool_from_disk("show_tray_icon", true));
    // The required members are missing, so the full load gives the defaults, while the single
    // switch can still be read from the same text. The second argument is the fallback, returned
    // when there is no file, when the value is not a boolean, when the text is not an object or
    // when something follows it.
    write_config(R"({"show_tray_icon": false})");  // fails as a record
    EXPECT_EQ(load_config_from_disk(), AppConfig::default_config());
    EXPECT_FALSE(read_bool_from_disk("show_tray_icon", true));
    write_config(R"({"show_tray_icon": "no"})");
    EXPECT_TRUE(read_bool_from_disk("show_tray_icon", true));
    write_config(R"({"show_tray_icon": 0})");
    EXPECT_FALSE(read_bool_from_disk("show_tray_icon", false));
    write_config(R"([false])");
    EXPECT_TRUE(read_bool_from_disk("show_tray_icon", true));
    write_config(R"({"show_tray_icon": false} trailing)");
    EXPECT_TRUE(read_bool_from_disk("show_tray_icon", true));
}

TEST(ConfigRecord, ArrayFormAndFailureTexts) {
    struct Case {
        // In array form the members are matched by position. Eleven elements are enough because
        // the members after them have defaults, while ten stop short of the last required one. The
        // same goes for the nested strategy, where six of ten are enough.
        const char* text;
        const char* error;  // empty: read succeeds
    } cases[] = {
        {R"([null, "", [], [true, 1, true, 2, false, 3], "rpc", 1, null, "default", true, true, 120])", ""},
        {R"([null, "", [], [true, 1, true, 2, false, 3], "rpc", 1, null, "default", true, true])",
         "invalid length 10, expected struct AppConfig with 25 elements"},
        {"[]", "invalid length 0, expected struct AppConfig with 25 elements"},
        {R"({"wallet_pubkeys": []})", "missing field `strategy`"},
        {R"({"wallet_pubkeys": [], "wallet_pubkeys": []})", "duplicate field `wallet_pubkeys`"},
        {"5", "invalid type: integer `5`, expected struct AppConfig"},
        {R"([null, "", [], [true, 1], "rpc", 1, null, "default", true, true, 120])",
         "invalid length 2, expected struct StrategyConfig with 10 elements"},
    };
    for (const auto& c : cases) {
        auto r = config_from_text(c.text);
        // An empty expected text marks a case that has to read.
        if (*c.error == 0) {
            ASSERT_TRUE(r.ok()) << c.text << ": " << r.error();
        } else {
            ASSERT_FALSE(r.ok()) << c.text;
            EXPECT_EQ(r.error(), c.error);
        }
    }
    std::string long_array =
        R"([null, "", [], [true, 1, true, 2, false, 3], "rpc", 1, null, "default", true, true, 120)";
    // Eleven elements and fifteen nulls make 26, one more than the record's 25 members.
    for (int i = 0; i < 15; ++i) long_array += ", null";
    long_array += "]";
    EXPECT_FALSE(config_from_text(long_array).ok());
    auto eleven = config_from_text(
        R"([null, "", ["A"], [true, 1, true, 2, false, 3], "rpc", 1, null, "default", true, true, 120])");
    ASSERT_TRUE(eleven.ok());
    // The fourth element of the nested array is the stop loss, and currency lies beyond the eleven
    // given elements, so it takes its default.
    EXPECT_EQ(eleven->strategy.stop_loss_pct, 2.0);
    EXPECT_EQ(eleven->currency, "usd");
}

TEST(ConfigRecord, WatchWalletLabelNullOrAbsentIsNone) {
    auto r = json::parse(R"([{"pubkey": "A", "label": null}, {"pubkey": "B"}, {"pubkey": "C", "label": "c"}])");
    ASSERT_TRUE(r.ok());
    auto w = json::read<std::vector<WatchWalletConfig>>(*r);
    ASSERT_TRUE(w.ok()) << w.error();
    EXPECT_EQ((*w)[0].label, std::nullopt);
    EXPECT_EQ((*w)[1].label, std::nullopt);
    EXPECT_EQ((*w)[2].label, "c");
    // The second wallet gives nothing but its pubkey, so the amount comes from the default.
    EXPECT_EQ((*w)[1].buy_amount, 0.1);
}

}  // namespace
}  // namespace quindarex
