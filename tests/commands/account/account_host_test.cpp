/*
 * Runs the host program as a separate process and checks its five account commands: statistics,
 * history, insights, achievements and mirror statistics. A loopback server plays the remote API,
 * so a test can set the reply, read the request that arrived and compare the answer that comes
 * back. Replies are raw JSON text, and full answers are compared as text too, because member order
 * and number format are part of what is checked. Except in the last test, a fixture holds the
 * folder, the server and the host, and configure has to run before these commands send anything.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/headless_process.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
// The JSON library's name stays in this file: where the test programs' sources are joined, it would clash with
// the toolkit's json namespace in the files after it.
namespace account_host_test {
namespace {

using nlohmann::json;

// Carries the err: prefix that answer() puts before error texts, so it can be compared with an
// answer directly.
const std::string kUndecodable = "err: Failed to parse response: error decoding response body";

// The text with its one occurrence of `from` replaced.
std::string with(const std::string& text, const std::string& from, const std::string& to) {
    // The second search begins one character further on, so a text that occurs twice is caught as
    // well as one that does not occur. A case whose edit did not apply would otherwise send the
    // undamaged body and test nothing.
    auto at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
        ADD_FAILURE() << "not exactly once: " << from;
        return text;
    }
    return text.substr(0, at) + to + text.substr(at + from.size());
}

// The host with a loopback maker API; the settings hold no API key until configure().
class AccountHost : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse. The host comes last because its
    // environment takes the folder's path and the server's address, and it ends before either of
    // them goes.
    test::TempHome home;
    test::HttpServer api;
    test::HeadlessProcess host{{"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "share").string(),
                                "QUINDAREX_API_BASE=" + api.url()}};

    void configure() {
        // Takes the current settings, changes the key alone and saves the whole record, so the
        // other settings stay as the host gave them.
        json cfg = host.call("get_config")["ok"];
        cfg["api_key"] = "stats-key";
        ASSERT_TRUE(host.call("save_config", {{"config", cfg}}).contains("ok"));
    }
    // The answer's value exactly as the host wrote it, or "err: " and the error text.
    std::string answer(const std::string& cmd, const json& args = json::object()) {
        auto id = host.send(cmd, args);
        auto line = host.wait_answer_text(id);
        // A missing answer becomes a text of its own, so the comparison fails with a readable
        // message.
        if (!line) return "(no answer)";
        const std::string ok_head = "{\"id\":" + std::to_string(id) + ",\"ok\":";
        if (line->rfind(ok_head, 0) == 0 && line->back() == '}') {
            return line->substr(ok_head.size(), line->size() - ok_head.size() - 1);
        }
        // Reached for errors and for lines in another form, which come back whole in brackets to
        // show in the failure message.
        auto parsed = json::parse(*line);
        return parsed.contains("err") ? "err: " + parsed["err"].get<std::string>() : "(answered " + *line + ")";
    }
    // Serves one body with status 200 and answers the call.
    std::string answer_to(const std::string& cmd, const std::string& body, const json& args = json::object()) {
        // The reply is queued before the command is sent, so it is ready when the request arrives.
        api.push(test::ScriptedResponse::json(body));
        return answer(cmd, args);
    }
    std::vector<json> api_log_entries() {
        std::vector<json> out;
        // The log is kept in a variable because the loop runs over a part of it; a part of a
        // temporary could be gone before the first pass.
        const json log = host.call("get_error_log");
        for (const auto& e : log["ok"]) {
            if (e["source"] == "api") out.push_back(e);
        }
        return out;
    }
};

// A period in declared order with every member; its reply form below has the members shuffled, extra members
// and an exit reason given twice.
const std::string kPeriodFull =
    R"({"total_trades":12,"winning_trades":7,"losing_trades":4,"open_trades":1,"total_profit_units":-2500000,)"
    R"("total_volume_units":90000000000,"best_trade_profit_units":9223372036854775807,)"
    R"("worst_trade_profit_units":-9223372036854775808,"avg_profit_units":-208333,"avg_hold_time_seconds":4294967295,)"
    R"("exit_reason_counts":{"deadline":1,"stop_loss":4,"target_profit":7},)"
    R"("daily_pnl":[{"date":"2026-12-14","profit_units":3000000,"trade_count":5},)"
    R"({"date":"2026-12-15","profit_units":-5500000,"trade_count":7}]})";
// Unknown members such as win_rate and note have to be dropped, the exit reasons come out in key
// order, and of the two stop_loss counts the later one, 4, is kept. The best and worst trades are
// the limits of a signed 64-bit integer, and 4294967295 is the largest unsigned 32-bit one.
const std::string kPeriodFullReply =
    R"({"daily_pnl":[{"trade_count":5,"date":"2026-12-14","profit_units":3000000,"note":"x"},)"
    R"({"date":"2026-12-15","profit_units":-5500000,"trade_count":7}],)"
    R"("exit_reason_counts":{"target_profit":7,"stop_loss":2,"deadline":1,"stop_loss":4},)"
    R"("avg_hold_time_seconds":4294967295,"avg_profit_units":-208333,"worst_trade_profit_units":-9223372036854775808,)"
    R"("best_trade_profit_units":9223372036854775807,"win_rate":58.3,"total_volume_units":90000000000,)"
    R"("total_profit_units":-2500000,"open_trades":1,"losing_trades":4,"winning_trades":7,"total_trades":12})";
// Serves as a reply and as an answer: the four optional members are null, and the host writes them
// as null too.
const std::string kPeriodNulls =
    R"({"total_trades":0,"winning_trades":0,"losing_trades":0,"open_trades":0,"total_profit_units":0,)"
    R"("total_volume_units":0,"best_trade_profit_units":null,"worst_trade_profit_units":null,"avg_profit_units":null,)"
    R"("avg_hold_time_seconds":null,"exit_reason_counts":{},"daily_pnl":[]})";
// The same period with those four members left out. The host answers it in the form of
// kPeriodNulls, so absent and null mean the same.
const std::string kPeriodBare =
    R"({"total_trades":0,"winning_trades":0,"losing_trades":0,"open_trades":0,"total_profit_units":0,)"
    R"("total_volume_units":0,"exit_reason_counts":{},"daily_pnl":[]})";

// Only the 24h period is varied; the other three are readable, so a refusal comes from the member
// that was changed.
std::string stats_with_day(const std::string& day) {
    return R"({"24h":)" + day + R"(,"7d":)" + kPeriodBare + R"(,"30d":)" + kPeriodBare + R"(,"all":)" + kPeriodBare +
           "}";
}

// A trade with every member in declared order, then its reply form (shuffled, the percentages written as an
// integer, an exponent and a plain fraction, an extra member); then a trade whose optional members are absent
// or null.
const std::string kTradeFull =
    R"({"id":1,"session_id":2,"position_id":3,"wallet_pubkey":"Wa11et","mint":"M1nt","entry_quote_units":1000000000,)"
    R"("exit_quote_units":1250000000,"profit_quote_units":-250000000,"tokens":5000,"exit_reason":"target_profit",)"
    R"("market_kind":"amm","strategy_target_profit_pct":25.0,"strategy_stop_loss_pct":0.5,)"
    R"("strategy_trailing_stop_pct":1e-7,"opened_at":"2026-12-15T00:00:00Z","closed_at":"2026-12-15T00:05:00Z"})";
// Percentages may arrive in several number forms and are written back in one: 25 becomes 25.0,
// 5e-1 becomes 0.5 and 0.0000001 becomes 1e-7. The unknown fee is dropped.
const std::string kTradeFullReply =
    R"({"closed_at":"2026-12-15T00:05:00Z","opened_at":"2026-12-15T00:00:00Z","strategy_trailing_stop_pct":0.0000001,)"
    R"("strategy_stop_loss_pct":5e-1,"strategy_target_profit_pct":25,"market_kind":"amm","exit_reason":"target_profit",)"
    R"("tokens":5000,"profit_quote_units":-250000000,"exit_quote_units":1250000000,"entry_quote_units":1000000000,)"
    R"("mint":"M1nt","wallet_pubkey":"Wa11et","position_id":3,"session_id":2,"id":1,"fee":{"x":[1]}})";
// Leaves out five optional members and sets three to null. It is also the base for the damaged
// trades, so a text to be replaced must occur in it exactly once.
const std::string kTradeBare =
    R"({"id":-4,"session_id":5,"position_id":6,"wallet_pubkey":"W2","mint":"M2","entry_quote_units":7,)"
    R"("exit_quote_units":null,"tokens":-8,"market_kind":null,"strategy_stop_loss_pct":null,"opened_at":"t"})";
// All eight optional members appear as null, in their declared places.
const std::string kTradeBareAnswer =
    R"({"id":-4,"session_id":5,"position_id":6,"wallet_pubkey":"W2","mint":"M2","entry_quote_units":7,)"
    R"("exit_quote_units":null,"profit_quote_units":null,"tokens":-8,"exit_reason":null,"market_kind":null,)"
    R"("strategy_target_profit_pct":null,"strategy_stop_loss_pct":null,"strategy_trailing_stop_pct":null,)"
    R"("opened_at":"t","closed_at":null})";

std::string history_of(const std::string& trade) { return R"({"trades":[)" + trade + "]}"; }

// The three insights show a suggestion that is given, absent and null.
const std::string kInsightsReply =
    R"({"insights":[{"suggestion":"Tighten the stop","severity":"warning","body":"Line \"one\"\nnext \u00e9 \u0001",)"
    R"("title":"Cut losers","id":"i1","extra":[1]},{"id":"i2","title":"T","body":"","severity":"info"},)"
    R"({"id":"i3","title":"U","body":"b","severity":"info","suggestion":null}],"meta":{}})";
// Unlike a trade's optional members, a suggestion without a value is left out of the answer. The
// escaped é comes back as the letter itself, while the control character stays escaped, as JSON
// demands.
const std::string kInsightsAnswer =
    R"({"insights":[{"id":"i1","title":"Cut losers","body":"Line \"one\"\nnext é \u0001","severity":"warning",)"
    R"("suggestion":"Tighten the stop"},{"id":"i2","title":"T","body":"","severity":"info"},)"
    R"({"id":"i3","title":"U","body":"b","severity":"info"}]})";
// The smallest readable insight; the damaged cases remove, null, retype or repeat one of its
// members.
const std::string kInsight = R"({"id":"i","title":"t","body":"b","severity":"s"})";

// The total is the largest unsigned 64-bit number, and the streak values are the two ends of the
// signed 32-bit range. The streak has no last_trade_date, and the second achievement's unlocked_at
// is null.
const std::string kAchievementsReply =
    R"({"summary":{"unlocked":2,"total":18446744073709551615,"x":1},"streak":{"longest":-2147483648,)"
    R"("current":2147483647,"best":9},"achievements":[{"unlocked_at":"2026-12-01","unlocked":true,"hidden":false,)"
    R"("icon":"🎯","rarity":"common","description":"Close a trade","name":"First trade","category":"trading",)"
    R"("id":"first","points":10},{"id":"whale","category":"volume","name":"Whale","description":"",)"
    R"("rarity":"legendary","icon":"w","hidden":true,"unlocked":true,"unlocked_at":null},)"
    R"({"id":"x","category":"c","name":"n","description":"d","rarity":"r","icon":"i","hidden":false,"unlocked":false}]})";
// Two habits meet here: an unlocked_at without a value is left out, while a missing
// last_trade_date is written as null.
const std::string kAchievementsAnswer =
    R"({"achievements":[{"id":"first","category":"trading","name":"First trade","description":"Close a trade",)"
    R"("rarity":"common","icon":"🎯","hidden":false,"unlocked":true,"unlocked_at":"2026-12-01"},)"
    R"({"id":"whale","category":"volume","name":"Whale","description":"","rarity":"legendary","icon":"w",)"
    R"("hidden":true,"unlocked":true},{"id":"x","category":"c","name":"n","description":"d","rarity":"r",)"
    R"("icon":"i","hidden":false,"unlocked":false}],"streak":{"current":2147483647,"longest":-2147483648,)"
    R"("last_trade_date":null},"summary":{"total":18446744073709551615,"unlocked":2}})";
// Already complete and in declared order, so the same text serves as reply and as expected answer.
const std::string kAchievementsBare =
    R"({"achievements":[],"streak":{"current":0,"longest":0,"last_trade_date":"2026-12-15"},)"
    R"("summary":{"total":0,"unlocked":0}})";
const std::string kAchievementItem =
    R"({"id":"x","category":"c","name":"n","description":"d","rarity":"r","icon":"i","hidden":false,"unlocked":false})";

std::string achievements_with(const std::string& item) {
    return with(kAchievementsBare, R"("achievements":[])", R"("achievements":[)" + item + "]");
}

// Src2 lacks the best trade and the hold time and has a null worst trade. The label and v are
// unknown members that the answer must not repeat.
const std::string kMirrorReply =
    R"({"summary":{"mirror_win_rate_pct":50,"total_mirrored_profit_units":-120,"total_mirrored_trades":10},)"
    R"("wallets":[{"avg_hold_time_seconds":95,"worst_trade_profit_units":-420,"best_trade_profit_units":300,)"
    R"("total_volume_units":5000,"total_profit_units":-120,"losing_trades":3,"winning_trades":6,"total_trades":10,)"
    R"("mirror_source":"Src1","label":"whale"},{"mirror_source":"Src2","total_trades":0,"winning_trades":0,)"
    R"("losing_trades":0,"total_profit_units":0,"total_volume_units":0,"worst_trade_profit_units":null}],"v":2})";
// The win rate 50 comes back as 50.0 because it is handled as a fractional number, while the
// counts and amounts stay integers. The three optional results of Src2 are written as null.
const std::string kMirrorAnswer =
    R"({"wallets":[{"mirror_source":"Src1","total_trades":10,"winning_trades":6,"losing_trades":3,)"
    R"("total_profit_units":-120,"total_volume_units":5000,"best_trade_profit_units":300,)"
    R"("worst_trade_profit_units":-420,"avg_hold_time_seconds":95},{"mirror_source":"Src2","total_trades":0,)"
    R"("winning_trades":0,"losing_trades":0,"total_profit_units":0,"total_volume_units":0,)"
    R"("best_trade_profit_units":null,"worst_trade_profit_units":null,"avg_hold_time_seconds":null}],)"
    R"("summary":{"total_mirrored_trades":10,"total_mirrored_profit_units":-120,"mirror_win_rate_pct":50.0}})";
const std::string kMirrorLine =
    R"({"mirror_source":"S","total_trades":1,"winning_trades":1,"losing_trades":0,"total_profit_units":-5,)"
    R"("total_volume_units":9})";
// The rate is sent as 0 and expected back as 0.0, so this text cannot serve as its own answer the
// way kAchievementsBare does.
const std::string kMirrorEmpty =
    R"({"wallets":[],"summary":{"total_mirrored_trades":0,"total_mirrored_profit_units":0,"mirror_win_rate_pct":0}})";

std::string mirror_with(const std::string& line) {
    return with(kMirrorEmpty, R"("wallets":[])", R"("wallets":[)" + line + "]");
}

struct ReplyCase {
    const char* name;
    const char* cmd;
    std::string body;
    std::string expected;  // the answer's value, or kUndecodable
};

// One host works through the whole table, so a refused reply must not disturb the calls after it.
// A single unreadable member makes the whole reply fail with one general message, while unknown
// members are ignored.
TEST_F(AccountHost, RepliesAreWrittenBackInDeclaredOrderOrRefusedWhole) {
    configure();
    const std::string P = kPeriodBare;
    const std::string M = kTradeBare;
    // Integer members take plain integers within their range: 12.5, 3.0 and 1e1 are refused, and
    // so is 4294967296 for a 32-bit count or 9223372036854775808 for a signed 64-bit amount. 1e400
    // is beyond a double, so it fails for percentages too. A repeated member fails in a record,
    // although a repeated exit reason is accepted.
    const std::vector<ReplyCase> cases = {
        // Statistics by period.
        {"stats full", "fetch_stats",
         R"({"all":)" + kPeriodFullReply + R"(,"30d":)" + kPeriodNulls + R"(,"7d":)" + kPeriodBare + R"(,"24h":)" +
             kPeriodFullReply + R"(,"extra":{"x":1}})",
         R"({"24h":)" + kPeriodFull + R"(,"7d":)" + kPeriodNulls + R"(,"30d":)" + kPeriodNulls + R"(,"all":)" +
             kPeriodFull + "}"},
        {"stats without a period", "fetch_stats", R"({"24h":)" + P + R"(,"7d":)" + P + R"(,"30d":)" + P + "}",
         kUndecodable},
        {"stats without exit reasons", "fetch_stats", stats_with_day(with(P, R"("exit_reason_counts":{},)", "")),
         kUndecodable},
        {"stats without daily results", "fetch_stats", stats_with_day(with(P, R"(,"daily_pnl":[])", "")), kUndecodable},
        {"negative count", "fetch_stats", stats_with_day(with(P, R"("total_trades":0)", R"("total_trades":-1)")),
         kUndecodable},
        {"fractional count", "fetch_stats", stats_with_day(with(P, R"("total_trades":0)", R"("total_trades":12.5)")),
         kUndecodable},
        {"integral float count", "fetch_stats", stats_with_day(with(P, R"("total_trades":0)", R"("total_trades":3.0)")),
         kUndecodable},
        {"exponent count", "fetch_stats", stats_with_day(with(P, R"("total_trades":0)", R"("total_trades":1e1)")),
         kUndecodable},
        {"count out of range", "fetch_stats",
         stats_with_day(
             with(P, R"("daily_pnl":[])", R"("daily_pnl":[{"date":"d","profit_units":-1,"trade_count":4294967296}])")),
         kUndecodable},
        {"amount out of range", "fetch_stats",
         stats_with_day(with(P, R"("total_profit_units":0)", R"("total_profit_units":9223372036854775808)")),
         kUndecodable},
        {"number out of range", "fetch_stats",
         stats_with_day(with(P, R"("total_volume_units":0)", R"("total_volume_units":1e400)")), kUndecodable},
        {"count as text", "fetch_stats",
         stats_with_day(with(P, R"("open_trades":0)", R"("open_trades":0,"avg_hold_time_seconds":"5")")), kUndecodable},
        {"negative exit reason count", "fetch_stats",
         stats_with_day(with(P, R"("exit_reason_counts":{})", R"("exit_reason_counts":{"manual":-1})")), kUndecodable},
        {"duplicate member", "fetch_stats",
         stats_with_day(with(P, R"("total_trades":0)", R"("total_trades":0,"total_trades":0)")), kUndecodable},
        {"required member null", "fetch_stats",
         stats_with_day(with(P, R"("total_trades":0)", R"("total_trades":null)")), kUndecodable},
        {"empty body", "fetch_stats", "", kUndecodable},
        {"not JSON", "fetch_stats", "<html>", kUndecodable},
        {"trailing characters", "fetch_stats", stats_with_day(P) + " x", kUndecodable},
        {"a day as an array", "fetch_stats",
         stats_with_day(with(P, R"("daily_pnl":[])", R"("daily_pnl":[["2026-12-15",1,2]])")), kUndecodable},

        // Trade history.
        {"history full", "fetch_history",
         R"({"total":9223372036854775807,"page":1,"trades":[)" + kTradeFullReply + "," + M + "]}",
         R"({"trades":[)" + kTradeFull + "," + kTradeBareAnswer + R"(],"total":9223372036854775807})"},
        {"history without total", "fetch_history", R"({"trades":[]})", R"({"trades":[],"total":null})"},
        {"history total null", "fetch_history", R"({"total":null,"trades":[]})", R"({"trades":[],"total":null})"},
        {"history large percentage", "fetch_history",
         history_of(with(M, R"("strategy_stop_loss_pct":null)", R"("strategy_stop_loss_pct":1.5e308)")),
         R"({"trades":[)" +
             with(kTradeBareAnswer, R"("strategy_stop_loss_pct":null)", R"("strategy_stop_loss_pct":1.5e+308)") +
             R"(],"total":null})"},
        {"history without trades", "fetch_history", R"({"total":1})", kUndecodable},
        {"trade without tokens", "fetch_history", history_of(with(M, R"("tokens":-8,)", "")), kUndecodable},
        {"trade without opened_at", "fetch_history", history_of(with(M, R"(,"opened_at":"t")", "")), kUndecodable},
        {"trade id with a fraction", "fetch_history", history_of(with(M, R"("id":-4)", R"("id":12.5)")), kUndecodable},
        {"trade id out of range", "fetch_history", history_of(with(M, R"("id":-4)", R"("id":9223372036854775808)")),
         kUndecodable},
        {"trade id as text", "fetch_history", history_of(with(M, R"("id":-4)", R"("id":"-4")")), kUndecodable},
        {"percentage out of range", "fetch_history",
         history_of(with(M, R"("strategy_stop_loss_pct":null)", R"("strategy_stop_loss_pct":1e400)")), kUndecodable},
        {"percentage as text", "fetch_history",
         history_of(with(M, R"("strategy_stop_loss_pct":null)", R"("strategy_stop_loss_pct":"0.5")")), kUndecodable},
        {"duplicate mint", "fetch_history", history_of(with(M, R"("mint":"M2")", R"("mint":"M2","mint":"M3")")),
         kUndecodable},
        {"required text null", "fetch_history",
         history_of(with(M, R"("wallet_pubkey":"W2")", R"("wallet_pubkey":null)")), kUndecodable},
        {"total with a fraction", "fetch_history", R"({"trades":[],"total":1.5})", kUndecodable},

        // Insights.
        {"insights full", "fetch_insights", kInsightsReply, kInsightsAnswer},
        {"no insights", "fetch_insights", R"({"insights":[]})", R"({"insights":[]})"},
        {"insights missing", "fetch_insights", R"({"findings":[]})", kUndecodable},
        {"insight without severity", "fetch_insights",
         R"({"insights":[)" + with(kInsight, R"(,"severity":"s")", "") + "]}", kUndecodable},
        {"insight title null", "fetch_insights",
         R"({"insights":[)" + with(kInsight, R"("title":"t")", R"("title":null)") + "]}", kUndecodable},
        {"insight id a number", "fetch_insights",
         R"({"insights":[)" + with(kInsight, R"("id":"i")", R"("id":7)") + "]}", kUndecodable},
        {"insight duplicate body", "fetch_insights",
         R"({"insights":[)" + with(kInsight, R"("body":"b")", R"("body":"b","body":"c")") + "]}", kUndecodable},

        // Achievements.
        {"achievements full", "fetch_achievements", kAchievementsReply, kAchievementsAnswer},
        {"achievements bare", "fetch_achievements", kAchievementsBare, kAchievementsBare},
        {"streak out of range", "fetch_achievements",
         with(kAchievementsBare, R"("current":0)", R"("current":2147483648)"), kUndecodable},
        {"streak below range", "fetch_achievements",
         with(kAchievementsBare, R"("longest":0)", R"("longest":-2147483649)"), kUndecodable},
        {"streak with a fraction", "fetch_achievements", with(kAchievementsBare, R"("current":0)", R"("current":1.5)"),
         kUndecodable},
        {"negative total", "fetch_achievements", with(kAchievementsBare, R"("total":0)", R"("total":-1)"),
         kUndecodable},
        {"total out of range", "fetch_achievements", with(kAchievementsBare, R"("total":0)", R"("total":1e400)"),
         kUndecodable},
        {"achievement without hidden", "fetch_achievements",
         achievements_with(with(kAchievementItem, R"("hidden":false,)", "")), kUndecodable},
        {"unlocked as text", "fetch_achievements",
         achievements_with(with(kAchievementItem, R"("unlocked":false)", R"("unlocked":"true")")), kUndecodable},
        {"duplicate unlocked", "fetch_achievements",
         achievements_with(with(kAchievementItem, R"("unlocked":false)", R"("unlocked":false,"unlocked":true)")),
         kUndecodable},
        {"summary null", "fetch_achievements",
         with(kAchievementsBare, R"("summary":{"total":0,"unlocked":0})", R"("summary":null)"), kUndecodable},

        // Mirror statistics.
        {"mirror full", "fetch_mirror_stats", kMirrorReply, kMirrorAnswer},
        {"no mirror trades", "fetch_mirror_stats", kMirrorEmpty,
         with(kMirrorEmpty, R"("mirror_win_rate_pct":0)", R"("mirror_win_rate_pct":0.0)")},
        {"win rate as text", "fetch_mirror_stats",
         with(kMirrorEmpty, R"("mirror_win_rate_pct":0)", R"("mirror_win_rate_pct":"50")"), kUndecodable},
        {"win rate out of range", "fetch_mirror_stats",
         with(kMirrorEmpty, R"("mirror_win_rate_pct":0)", R"("mirror_win_rate_pct":-1e400)"), kUndecodable},
        {"line without volume", "fetch_mirror_stats", mirror_with(with(kMirrorLine, R"(,"total_volume_units":9)", "")),
         kUndecodable},
        {"integral float trades", "fetch_mirror_stats",
         mirror_with(with(kMirrorLine, R"("total_trades":1)", R"("total_trades":3.0)")), kUndecodable},
        {"trades out of range", "fetch_mirror_stats",
         mirror_with(with(kMirrorLine, R"("total_trades":1)", R"("total_trades":9223372036854775808)")), kUndecodable},
        {"duplicate source", "fetch_mirror_stats",
         mirror_with(with(kMirrorLine, R"("mirror_source":"S")", R"("mirror_source":"S","mirror_source":"T")")),
         kUndecodable},
        {"summary missing", "fetch_mirror_stats", R"({"wallets":[]})", kUndecodable},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer_to(c.cmd, c.body), c.expected) << c.name;
    }
    // One request per case shows that an unreadable reply is not asked for again.
    EXPECT_EQ(api.request_count(), cases.size());
    // Unreadable replies are the caller's failure alone: the error log stays empty.
    EXPECT_TRUE(api_log_entries().empty());
}

TEST_F(AccountHost, EachCommandAsksItsPathWithItsQuery) {
    configure();
    struct Case {
        const char* cmd;
        json args;
        std::string target;
    };
    // History sends 50 and 0 when limit and offset are absent or null. A limit of 500 is lowered
    // to 200, while 0 stays 0 and the offset is passed on up to 4294967295. Filters follow in the
    // order mint, wallet, and an empty one is still sent. Text is encoded as form data: a blank
    // becomes +, é becomes %C3%A9, & becomes %26 and ~ becomes %7E, while * - . _ stay.
    const std::vector<Case> cases = {
        {"fetch_stats", json::object(), "/v1/stats"},
        {"fetch_achievements", json::object(), "/v1/achievements"},
        {"fetch_mirror_stats", json::object(), "/v1/mirror-stats"},
        {"fetch_history", json::object(), "/v1/history?limit=50&offset=0"},
        {"fetch_history",
         {{"limit", nullptr}, {"offset", nullptr}, {"mint", nullptr}, {"wallet", nullptr}},
         "/v1/history?limit=50&offset=0"},
        {"fetch_history", {{"limit", 500}, {"offset", 1000000}}, "/v1/history?limit=200&offset=1000000"},
        {"fetch_history", {{"limit", 200}}, "/v1/history?limit=200&offset=0"},
        {"fetch_history", {{"limit", 0}, {"offset", 4294967295u}}, "/v1/history?limit=0&offset=4294967295"},
        {"fetch_history", {{"mint", "So1 é&x"}}, "/v1/history?limit=50&offset=0&mint=So1+%C3%A9%26x"},
        {"fetch_history", {{"wallet", "W*-._~"}, {"mint", ""}}, "/v1/history?limit=50&offset=0&mint=&wallet=W*-._%7E"},
        {"fetch_insights", json::object(), "/v1/insights?period=30d"},
        {"fetch_insights", {{"period", nullptr}}, "/v1/insights?period=30d"},
        {"fetch_insights", {{"period", "7d"}}, "/v1/insights?period=7d"},
        {"fetch_insights", {{"period", ""}}, "/v1/insights?period="},
    };
    // An empty object lacks a required member of all five reply types, so each call ends in
    // kUndecodable. The subject here is the request, not the reply.
    api.set_handler([](const test::RecordedRequest&) { return test::ScriptedResponse::json("{}"); });
    for (const auto& c : cases) {
        auto before = api.request_count();
        EXPECT_EQ(answer(c.cmd, c.args), kUndecodable) << c.cmd << " " << c.args.dump();
        // Stops if no new request arrived, since the last one recorded would then belong to the
        // case before.
        ASSERT_EQ(api.request_count(), before + 1) << c.cmd;
        auto req = api.requests().back();
        EXPECT_EQ(req.method, "GET");
        EXPECT_EQ(req.target, c.target) << c.cmd << " " << c.args.dump();
        EXPECT_EQ(req.header("x-api-key"), "stats-key");
        EXPECT_TRUE(req.body.empty());
    }
}

TEST_F(AccountHost, BadArgumentsAndAMissingKeySendNothing) {
    struct Case {
        const char* cmd;
        json args;
        std::string expected_prefix;
    };
    // A limit is an unsigned 32-bit number, so -1, 2.5 and 4294967296 are refused when the
    // arguments are read, unlike 500, which is valid and merely lowered. Only the beginning of the
    // message is compared; the text after the last colon is left open.
    const std::vector<Case> bad_args = {
        {"fetch_history", {{"limit", -1}}, "err: invalid args `limit` for command `fetch_history`: "},
        {"fetch_history", {{"limit", 2.5}}, "err: invalid args `limit` for command `fetch_history`: "},
        {"fetch_history", {{"limit", 4294967296}}, "err: invalid args `limit` for command `fetch_history`: "},
        {"fetch_history", {{"offset", "5"}}, "err: invalid args `offset` for command `fetch_history`: "},
        {"fetch_history", {{"mint", 5}}, "err: invalid args `mint` for command `fetch_history`: "},
        {"fetch_history", {{"wallet", json::array()}}, "err: invalid args `wallet` for command `fetch_history`: "},
        {"fetch_insights", {{"period", 30}}, "err: invalid args `period` for command `fetch_insights`: "},
        {"fetch_insights", {{"period", json::object()}}, "err: invalid args `period` for command `fetch_insights`: "},
    };
    // Argument errors come before the key is looked at, with and without one.
    for (bool keyed : {false, true}) {
        // The first pass runs on fresh settings without a key; the second adds one and repeats the
        // same calls.
        if (keyed) configure();
        for (const auto& c : bad_args) {
            auto a = answer(c.cmd, c.args);
            EXPECT_EQ(a.rfind(c.expected_prefix, 0), 0u) << a;
        }
        // The checks below expect the message about the missing key, so they belong to the first
        // pass alone.
        if (keyed) break;
        for (const char* cmd : {"fetch_stats", "fetch_achievements", "fetch_mirror_stats"}) {
            EXPECT_EQ(answer(cmd), "err: API key not configured") << cmd;
        }
        EXPECT_EQ(answer("fetch_history", {{"limit", 10}, {"mint", "M"}}), "err: API key not configured");
        EXPECT_EQ(answer("fetch_insights", {{"period", "7d"}}), "err: API key not configured");
    }
    // Counts both passes, so saving the settings sends nothing to the API either.
    EXPECT_EQ(api.request_count(), 0u);
    EXPECT_TRUE(api_log_entries().empty());
}

TEST_F(AccountHost, FailureStatusesAnswerTheDetailAndLogThePathAlone) {
    configure();
    struct Shape {
        int status;
        std::string body;
        std::string status_and_detail;
    };
    // The detail is the reply's error member, else its message, else the body as it is, and (no
    // details) when the body is empty. The first row has both members to show which one wins. The
    // texts begin inside an open bracket because the answer and the log put different words before
    // it.
    const std::vector<Shape> shapes = {
        {401, R"({"message":"ignored","error":"bad key"})", "401 Unauthorized): bad key"},
        {403, R"({"message":"not for this plan"})", "403 Forbidden): not for this plan"},
        {502, "upstream down", "502 Bad Gateway): upstream down"},
        {500, "", "500 Internal Server Error): (no details)"},
    };
    struct Call {
        const char* cmd;
        json args;
        std::string path;
    };
    // The history call carries a query while its expected path has none: the log must not show
    // which mint or wallet was asked for.
    const std::vector<Call> calls = {
        {"fetch_stats", json::object(), "/v1/stats"},
        {"fetch_history", {{"limit", 5}, {"mint", "M"}, {"wallet", "W"}}, "/v1/history"},
        {"fetch_insights", {{"period", "7d"}}, "/v1/insights"},
        {"fetch_achievements", json::object(), "/v1/achievements"},
        {"fetch_mirror_stats", json::object(), "/v1/mirror-stats"},
    };
    std::vector<std::string> expected_log;
    for (const auto& call : calls) {
        for (const auto& s : shapes) {
            api.push(test::ScriptedResponse::text(s.body, s.status));
            EXPECT_EQ(answer(call.cmd, call.args), "err: Request failed (" + s.status_and_detail) << call.cmd;
            // For the first call and shape this gives /v1/stats failed (401 Unauthorized): bad
            // key, where the answer reads Request failed (401 Unauthorized): bad key.
            expected_log.push_back(call.path + " failed (" + s.status_and_detail);
        }
    }
    auto entries = api_log_entries();
    // Five calls with four shapes each make 20 entries, oldest first. The count has to match
    // before the two lists are walked side by side.
    ASSERT_EQ(entries.size(), expected_log.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i]["message"], expected_log[i]);
        // The status stands in the message text; there is no separate code member.
        EXPECT_FALSE(entries[i].contains("code"));
    }
}

TEST(AccountOffline, AnUnreachableServiceIsARequestFailureWithoutALogEntry) {
    // Unlike in the fixture there is no server: connections to this port are refused, so each
    // command fails before any status exists.
    std::uint16_t port = test::refused_port();
    test::TempHome home;
    test::HeadlessProcess host{{"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "share").string(),
                                "QUINDAREX_API_BASE=http://127.0.0.1:" + std::to_string(port)}};
    // The key has to be saved first; without it the commands would stop at the missing key and not
    // try to connect.
    json cfg = host.call("get_config")["ok"];
    cfg["api_key"] = "stats-key";
    ASSERT_TRUE(host.call("save_config", {{"config", cfg}}).contains("ok"));
    for (const char* cmd :
         {"fetch_stats", "fetch_history", "fetch_insights", "fetch_achievements", "fetch_mirror_stats"}) {
        auto a = host.call(cmd);
        ASSERT_TRUE(a.contains("err")) << a.dump();
        // A colon follows here, where a failure status puts a bracket. The rest of the message is
        // left open, so only its start is compared.
        EXPECT_EQ(a["err"].get<std::string>().rfind("Request failed: ", 0), 0u) << a.dump();
    }
    // Looks at the whole log, not just at the api entries.
    EXPECT_TRUE(host.call("get_error_log")["ok"].empty());
}

}  // namespace
}  // namespace account_host_test
}  // namespace quindarex
