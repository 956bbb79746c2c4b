// Whatever the maker's API answers to the account statistics requests, a body that reads as its record writes
// back to a text that reads again, and writing that gives the same text; what it wrote is what a second reader
// finds in the body, number for number; every other body is refused with the one fixed text. The first byte picks
// the record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "commands/account/achievements.hpp"
#include "commands/account/insights.hpp"
#include "commands/account/mirror_stats.hpp"
#include "commands/account/period_stats.hpp"
#include "commands/account/trade_history.hpp"
#include "core/json/parse.hpp"
#include "fuzz/check.hpp"
#include "fuzz/second_reading.hpp"
#include "maker_api/api.hpp"

using quindarex::fuzz::check;
namespace account = quindarex::account;

namespace {

template <class T>
void round_trip(std::string_view body, std::string (*write)(const T&)) {
    auto record = quindarex::read_api_record<T>(body);
    if (!record.ok()) {
        check(record.error() == quindarex::kUndecodableBody, "a refusal with another text", record.error());
        return;
    }
    std::string written = write(*record);
    check(quindarex::json::parse(written).ok(), "a written record is not JSON", written);
    auto again = quindarex::read_api_record<T>(written);
    check(again.ok(), "a written record does not read back", written);
    check(write(*again) == written, "a record read back writes differently", written);
    quindarex::fuzz::same_json("", quindarex::fuzz::Json::parse(written), quindarex::fuzz::second_reading(body));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 8192) return 0;
    auto body = quindarex::fuzz::as_text(data + 1, size - 1);
    switch (data[0] % 5) {
        case 0:
            return round_trip<account::AnalyticsStats>(body, account::write_analytics_stats), 0;
        case 1:
            return round_trip<account::TradeHistoryResponse>(body, account::write_trade_history), 0;
        case 2:
            return round_trip<account::InsightsResponse>(body, account::write_insights), 0;
        case 3:
            return round_trip<account::AchievementsResponse>(body, account::write_achievements), 0;
        default:
            return round_trip<account::MirrorStatsResponse>(body, account::write_mirror_stats), 0;
    }
}
