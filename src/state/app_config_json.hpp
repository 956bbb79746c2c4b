#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json/read.hpp"
#include "core/json/write.hpp"
#include "state/app_config.hpp"

namespace quindarex {

// The record's JSON form: every member in declared order; api_key and astralane_api_key as null when
// none, a watched wallet's label left out when none.
void write_config(json::Writer& w, const AppConfig& c);

// The settings file's layout (pretty) and the compact layout of command answers.
std::string config_to_file_text(const AppConfig& c);
std::string config_to_compact(const AppConfig& c);

// Strict reading from a text: exactly one JSON value, only JSON whitespace after it.
Result<AppConfig> config_from_text(std::string_view text);

// What keeps a settings text from reading, named without any of its values: the member (a path such as
// "strategy.stop_loss_pct" or "watch_wallets[1].pubkey"; empty for the text as a whole) and its problem.
struct ConfigFault {
    std::string member;
    std::string problem;
    bool operator==(const ConfigFault&) const = default;
};
// None when the text reads as the settings.
std::optional<ConfigFault> config_fault(std::string_view text);

}  // namespace quindarex

namespace quindarex::json {

template <>
struct Record<TakeProfitLevel> {
    static const RecordTable<TakeProfitLevel>& table();
};
template <>
struct Record<StrategyConfig> {
    static const RecordTable<StrategyConfig>& table();
};
template <>
struct Record<WatchWalletConfig> {
    static const RecordTable<WatchWalletConfig>& table();
};
template <>
struct Record<AppConfig> {
    static const RecordTable<AppConfig>& table();
};

}  // namespace quindarex::json
