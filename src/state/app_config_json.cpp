/*
 * Turns the settings into JSON text and back, and finds out why a text does not read. One static
 * field table per record serves the writer, the reader and the fault search alike, so a change to
 * a table reaches all three. config_fault parses the text, walks the value with record_fault and
 * list_fault down into the strategy and the watched wallets, and finally asks the real reader as a
 * cross-check.
 */
#include "state/app_config_json.hpp"

#include "core/json/parse.hpp"

namespace quindarex {

void write_config(json::Writer& w, const AppConfig& c) { json::write_value(w, c); }

std::string config_to_file_text(const AppConfig& c) {
    json::Writer w(true);
    write_config(w, c);
    return w.take();
}

std::string config_to_compact(const AppConfig& c) {
    json::Writer w(false);
    write_config(w, c);
    return w.take();
}

Result<AppConfig> config_from_text(std::string_view text) {
    // A text that fails to parse returns its error here, so the record reader below only meets a
    // complete JSON value.
    QX_TRY(json::Value v, json::parse(text));
    return json::read<AppConfig>(v);
}

}  // namespace quindarex

namespace quindarex::json {

// One table per record both reads and writes it: every member in declared order, the keys as null when none
// and a watched wallet's label left out when none.
const RecordTable<TakeProfitLevel>& Record<TakeProfitLevel>::table() {
    using T = TakeProfitLevel;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order of the fields is also the order of elements when a record is given as an
    // array: [50, 100, 10] means profit_pct 50, sell_pct 100 and trailing_stop_pct 10, and
    // swapping two lines would swap their meaning.
    static const RecordTable<T> t{"TakeProfitLevel",
                                  RecordForm::ObjectOrArray,
                                  {
                                      field("profit_pct", Presence::Required, &T::profit_pct),
                                      field("sell_pct", Presence::Required, &T::sell_pct),
                                      field("trailing_stop_pct", Presence::Default, &T::trailing_stop_pct),
                                  }};
    return t;
}

const RecordTable<StrategyConfig>& Record<StrategyConfig>::table() {
    using S = StrategyConfig;
    // The target, stop-loss and trailing percentages must be present, while their switches may be
    // left out of an object.
    static const RecordTable<S> t{"StrategyConfig",
                                  RecordForm::ObjectOrArray,
                                  {
                                      field("target_profit_enabled", Presence::Default, &S::target_profit_enabled),
                                      field("target_profit_pct", Presence::Required, &S::target_profit_pct),
                                      field("stop_loss_enabled", Presence::Default, &S::stop_loss_enabled),
                                      field("stop_loss_pct", Presence::Required, &S::stop_loss_pct),
                                      field("trailing_stop_enabled", Presence::Default, &S::trailing_stop_enabled),
                                      field("trailing_stop_pct", Presence::Required, &S::trailing_stop_pct),
                                      field("take_profit_levels", Presence::Default, &S::take_profit_levels),
                                      field("liquidity_guard", Presence::Default, &S::liquidity_guard),
                                      field("breakeven_trail_enabled", Presence::Default, &S::breakeven_trail_enabled),
                                      field("breakeven_trail_pct", Presence::Default, &S::breakeven_trail_pct),
                                  }};
    return t;
}

const RecordTable<WatchWalletConfig>& Record<WatchWalletConfig>::table() {
    using W = WatchWalletConfig;
    static const RecordTable<W> t{"WatchWalletConfig",
                                  RecordForm::ObjectOrArray,
                                  {
                                      field("pubkey", Presence::Required, &W::pubkey),
                                      field("label", Presence::Nullable, &W::label).omitted_when_absent(),
                                      field("buy_amount", Presence::Default, &W::buy_amount),
                                      field("buy_amount_usd1", Presence::Default, &W::buy_amount_usd1),
                                      field("enabled", Presence::Default, &W::enabled),
                                  }};
    return t;
}

const RecordTable<AppConfig>& Record<AppConfig>::table() {
    using C = AppConfig;
    // A new member added at the end with Presence::Default leaves earlier texts acceptable in both
    // object and array form; one put in the middle would shift the elements after it in array
    // form.
    static const RecordTable<C> t{
        "AppConfig",
        RecordForm::ObjectOrArray,
        {
            field("api_key", Presence::Nullable, &C::api_key),
            field("rpc_url", Presence::Default, &C::rpc_url),
            field("wallet_pubkeys", Presence::Required, &C::wallet_pubkeys),
            field("strategy", Presence::Required, &C::strategy),
            field("send_mode", Presence::Required, &C::send_mode),
            field("tip_lamports", Presence::Required, &C::tip_lamports),
            field("astralane_api_key", Presence::Nullable, &C::astralane_api_key),
            field("astralane_region", Presence::Default, &C::astralane_region),
            field("sell_on_graduation", Presence::Required, &C::sell_on_graduation),
            field("deadline_timeout_enabled", Presence::Default, &C::deadline_timeout_enabled),
            field("deadline_timeout_sec", Presence::Required, &C::deadline_timeout_sec),
            field("currency", Presence::Default, &C::currency),
            field("show_usd1", Presence::Default, &C::show_usd1),
            field("show_tray_icon", Presence::Default, &C::show_tray_icon),
            field("notification_sound", Presence::Default, &C::notification_sound),
            field("connect_on_startup", Presence::Default, &C::connect_on_startup),
            field("sentry_enabled", Presence::Default, &C::sentry_enabled),
            field("auto_lock_minutes", Presence::Default, &C::auto_lock_minutes),
            field("quick_buy_amounts_sol", Presence::Default, &C::quick_buy_amounts_sol),
            field("quick_buy_amounts_usd1", Presence::Default, &C::quick_buy_amounts_usd1),
            field("quick_sell_pcts", Presence::Default, &C::quick_sell_pcts),
            field("slippage_bps", Presence::Default, &C::slippage_bps),
            field("mirror_usd1", Presence::Default, &C::mirror_usd1),
            field("separate_mirror", Presence::Default, &C::separate_mirror),
            field("watch_wallets", Presence::Default, &C::watch_wallets),
        }};
    return t;
}

namespace {

using Fault = std::optional<ConfigFault>;
// Looks into a member's value that did not read, for the member inside it that failed.
using Inner = Fault (*)(std::string_view name, const Value& v, const std::string& path);

// The first member of a record that fails its reading rules, in the order the reader meets them.
template <class T>
Fault record_fault(const Value& v, const std::vector<RecordField<T>>& fields, const std::string& path, Inner inner) {
    // Names a failed member as closely as it can: inner looks inside the value first, and only
    // when it finds nothing is the member itself blamed. A non-empty path already ends in a dot,
    // so "strategy." and "stop_loss_pct" join to "strategy.stop_loss_pct".
    const auto wrong = [&](std::string_view name, const Value& mv) -> Fault {
        const std::string at = path + std::string(name);
        if (Fault deeper = inner ? inner(name, mv, at) : std::nullopt) return deeper;
        return ConfigFault{at, "has the wrong type or an invalid value"};
    };
    // The name for a fault of the record itself, without the closing dot: "watch_wallets[1]."
    // becomes "watch_wallets[1]". At the top level it stays empty, which stands for the whole
    // text.
    const std::string whole = path.empty() ? "" : path.substr(0, path.size() - 1);
    if (v.is_array()) {
        const auto& items = v.items();
        for (std::size_t f = 0; f < fields.size(); ++f) {
            // Only the success of the read matters, so the value goes into a throwaway record.
            T scratch{};
            if (f < items.size()) {
                if (!fields[f].read(items[f], scratch).ok()) return wrong(fields[f].name, items[f]);
            } else if (fields[f].presence != Presence::Default) {
                return ConfigFault{path + std::string(fields[f].name), "is missing"};
            }
        }
        // Checked after the elements, so a bad member is named before the surplus is.
        if (items.size() > fields.size()) return ConfigFault{whole, "has more elements than members"};
        return std::nullopt;
    }
    if (!v.is_object()) return ConfigFault{whole, "is not a record"};
    // One flag per table field, used twice: during the walk to catch a repeated key, and after it
    // to find required members that never came.
    std::vector<bool> seen(fields.size(), false);
    // Goes in the order of the text, not of the table, so the first bad member as written is the
    // one reported. A key that matches no field passes through without a fault.
    for (const auto& [k, mv] : v.members()) {
        for (std::size_t f = 0; f < fields.size(); ++f) {
            if (fields[f].name != k) continue;
            // Tested before the value is read, so a repeated key is reported as such even when its
            // second value is also bad.
            if (seen[f]) return ConfigFault{path + k, "is given twice"};
            seen[f] = true;
            T scratch{};
            if (!fields[f].read(mv, scratch).ok()) return wrong(k, mv);
            break;
        }
    }
    // Runs after the walk, so a bad value is reported ahead of a missing member. Here Nullable
    // members may be absent, unlike in the array form above.
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (!seen[f] && fields[f].presence == Presence::Required) {
            return ConfigFault{path + std::string(fields[f].name), "is missing"};
        }
    }
    return std::nullopt;
}

// The elements of a list of records, each named by its position.
template <class T>
Fault list_fault(const Value& v, const std::vector<RecordField<T>>& fields, const std::string& path, Inner inner) {
    // Not being a list is no fault of an element; returning none makes the caller's wrong() blame
    // the list member itself.
    if (!v.is_array()) return std::nullopt;
    for (std::size_t i = 0; i < v.items().size(); ++i) {
        // For path "watch_wallets" and i = 1 the element's path is "watch_wallets[1].", to which
        // record_fault adds the member name.
        if (Fault f = record_fault(v.items()[i], fields, path + "[" + std::to_string(i) + "].", inner)) return f;
    }
    return std::nullopt;
}

Fault strategy_inner(std::string_view name, const Value& v, const std::string& path) {
    // The members of a level are plain numbers with nothing to look into, hence no inner function.
    if (name == "take_profit_levels") return list_fault(v, Record<TakeProfitLevel>::table().fields, path, nullptr);
    return std::nullopt;
}

Fault app_config_inner(std::string_view name, const Value& v, const std::string& path) {
    // The incoming path has no closing dot, so it is added here for a record, while list_fault
    // puts its index straight after the name. Passing strategy_inner on lets a fault reach as deep
    // as "strategy.take_profit_levels[0].sell_pct".
    if (name == "strategy") return record_fault(v, Record<StrategyConfig>::table().fields, path + ".", strategy_inner);
    if (name == "watch_wallets") return list_fault(v, Record<WatchWalletConfig>::table().fields, path, nullptr);
    return std::nullopt;
}

}  // namespace

}  // namespace quindarex::json

namespace quindarex {

std::optional<ConfigFault> config_fault(std::string_view text) {
    auto v = json::parse(text);
    if (!v.ok()) return ConfigFault{"", "is not one JSON value in UTF-8"};
    if (auto fault = json::record_fault(*v, json::Record<AppConfig>::table().fields, "", json::app_config_inner))
        return fault;
    // The walk above repeats the reader's rules separately; if it finds nothing but the reader
    // still refuses, the text gets a general fault instead of passing as readable.
    if (!json::read<AppConfig>(*v).ok()) return ConfigFault{"", "does not read as the settings"};
    return std::nullopt;
}

}  // namespace quindarex
