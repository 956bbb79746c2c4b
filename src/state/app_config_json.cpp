#include "state/app_config_json.hpp"

#include "core/json/parse.hpp"

namespace quindarex {

using json::Presence;

void write_strategy(json::Writer& w, const StrategyConfig& s) {
    w.begin_object();
    w.key("target_profit_enabled").boolean(s.target_profit_enabled);
    w.key("target_profit_pct").floating(s.target_profit_pct);
    w.key("stop_loss_enabled").boolean(s.stop_loss_enabled);
    w.key("stop_loss_pct").floating(s.stop_loss_pct);
    w.key("trailing_stop_enabled").boolean(s.trailing_stop_enabled);
    w.key("trailing_stop_pct").floating(s.trailing_stop_pct);
    w.key("take_profit_levels").begin_array();
    for (const auto& l : s.take_profit_levels) {
        w.begin_object();
        w.key("profit_pct").floating(l.profit_pct);
        w.key("sell_pct").floating(l.sell_pct);
        w.key("trailing_stop_pct").floating(l.trailing_stop_pct);
        w.end_object();
    }
    w.end_array();
    w.key("liquidity_guard").boolean(s.liquidity_guard);
    w.key("breakeven_trail_enabled").boolean(s.breakeven_trail_enabled);
    w.key("breakeven_trail_pct").floating(s.breakeven_trail_pct);
    w.end_object();
}

void write_watch_wallet(json::Writer& w, const WatchWalletConfig& ww) {
    w.begin_object();
    w.key("pubkey").string(ww.pubkey);
    if (ww.label) w.key("label").string(*ww.label);
    w.key("buy_amount").floating(ww.buy_amount);
    w.key("buy_amount_usd1").floating(ww.buy_amount_usd1);
    w.key("enabled").boolean(ww.enabled);
    w.end_object();
}

namespace {
void opt_string(json::Writer& w, const std::optional<std::string>& s) {
    if (s) {
        w.string(*s);
    } else {
        w.null();
    }
}
}  // namespace

void write_config(json::Writer& w, const AppConfig& c) {
    w.begin_object();
    w.key("api_key");
    opt_string(w, c.api_key);
    w.key("rpc_url").string(c.rpc_url);
    w.key("wallet_pubkeys").begin_array();
    for (const auto& p : c.wallet_pubkeys) w.string(p);
    w.end_array();
    w.key("strategy");
    write_strategy(w, c.strategy);
    w.key("send_mode").string(c.send_mode);
    w.key("tip_lamports").uinteger(c.tip_lamports);
    w.key("astralane_api_key");
    opt_string(w, c.astralane_api_key);
    w.key("astralane_region").string(c.astralane_region);
    w.key("sell_on_graduation").boolean(c.sell_on_graduation);
    w.key("deadline_timeout_enabled").boolean(c.deadline_timeout_enabled);
    w.key("deadline_timeout_sec").uinteger(c.deadline_timeout_sec);
    w.key("currency").string(c.currency);
    w.key("show_usd1").boolean(c.show_usd1);
    w.key("show_tray_icon").boolean(c.show_tray_icon);
    w.key("notification_sound").boolean(c.notification_sound);
    w.key("connect_on_startup").boolean(c.connect_on_startup);
    w.key("sentry_enabled").boolean(c.sentry_enabled);
    w.key("auto_lock_minutes").uinteger(c.auto_lock_minutes);
    w.key("quick_buy_amounts_sol").begin_array();
    for (double d : c.quick_buy_amounts_sol) w.floating(d);
    w.end_array();
    w.key("quick_buy_amounts_usd1").begin_array();
    for (double d : c.quick_buy_amounts_usd1) w.floating(d);
    w.end_array();
    w.key("quick_sell_pcts").begin_array();
    for (auto p : c.quick_sell_pcts) w.uinteger(p);
    w.end_array();
    w.key("slippage_bps").uinteger(c.slippage_bps);
    w.key("mirror_usd1").boolean(c.mirror_usd1);
    w.key("separate_mirror").boolean(c.separate_mirror);
    w.key("watch_wallets").begin_array();
    for (const auto& ww : c.watch_wallets) write_watch_wallet(w, ww);
    w.end_array();
    w.end_object();
}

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
    QX_TRY(json::Value v, json::parse(text));
    return json::read<AppConfig>(v);
}

}  // namespace quindarex

namespace quindarex::json {

namespace {

const std::vector<RecordField<TakeProfitLevel>>& take_profit_level_fields() {
    static const std::vector<RecordField<TakeProfitLevel>> fields = {
        field("profit_pct", Presence::Required, &TakeProfitLevel::profit_pct),
        field("sell_pct", Presence::Required, &TakeProfitLevel::sell_pct),
        field("trailing_stop_pct", Presence::Default, &TakeProfitLevel::trailing_stop_pct),
    };
    return fields;
}

const std::vector<RecordField<StrategyConfig>>& strategy_config_fields() {
    using S = StrategyConfig;
    static const std::vector<RecordField<S>> fields = {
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
    };
    return fields;
}

const std::vector<RecordField<WatchWalletConfig>>& watch_wallet_config_fields() {
    using W = WatchWalletConfig;
    static const std::vector<RecordField<W>> fields = {
        field("pubkey", Presence::Required, &W::pubkey),
        field("label", Presence::Nullable, &W::label),
        field("buy_amount", Presence::Default, &W::buy_amount),
        field("buy_amount_usd1", Presence::Default, &W::buy_amount_usd1),
        field("enabled", Presence::Default, &W::enabled),
    };
    return fields;
}

const std::vector<RecordField<AppConfig>>& app_config_fields() {
    using C = AppConfig;
    static const std::vector<RecordField<C>> fields = {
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
    };
    return fields;
}

using Fault = std::optional<ConfigFault>;
// Looks into a member's value that did not read, for the member inside it that failed.
using Inner = Fault (*)(std::string_view name, const Value& v, const std::string& path);

// The first member of a record that fails its reading rules, in the order the reader meets them.
template <class T>
Fault record_fault(const Value& v, const std::vector<RecordField<T>>& fields, const std::string& path, Inner inner) {
    const auto wrong = [&](std::string_view name, const Value& mv) -> Fault {
        const std::string at = path + std::string(name);
        if (Fault deeper = inner ? inner(name, mv, at) : std::nullopt) return deeper;
        return ConfigFault{at, "has the wrong type or an invalid value"};
    };
    const std::string whole = path.empty() ? "" : path.substr(0, path.size() - 1);
    if (v.is_array()) {
        const auto& items = v.items();
        for (std::size_t f = 0; f < fields.size(); ++f) {
            T scratch{};
            if (f < items.size()) {
                if (!fields[f].read(items[f], scratch).ok()) return wrong(fields[f].name, items[f]);
            } else if (fields[f].presence != Presence::Default) {
                return ConfigFault{path + std::string(fields[f].name), "is missing"};
            }
        }
        if (items.size() > fields.size()) return ConfigFault{whole, "has more elements than members"};
        return std::nullopt;
    }
    if (!v.is_object()) return ConfigFault{whole, "is not a record"};
    std::vector<bool> seen(fields.size(), false);
    for (const auto& [k, mv] : v.members()) {
        for (std::size_t f = 0; f < fields.size(); ++f) {
            if (fields[f].name != k) continue;
            if (seen[f]) return ConfigFault{path + k, "is given twice"};
            seen[f] = true;
            T scratch{};
            if (!fields[f].read(mv, scratch).ok()) return wrong(k, mv);
            break;
        }
    }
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
    if (!v.is_array()) return std::nullopt;
    for (std::size_t i = 0; i < v.items().size(); ++i) {
        if (Fault f = record_fault(v.items()[i], fields, path + "[" + std::to_string(i) + "].", inner)) return f;
    }
    return std::nullopt;
}

Fault strategy_inner(std::string_view name, const Value& v, const std::string& path) {
    if (name == "take_profit_levels") return list_fault(v, take_profit_level_fields(), path, nullptr);
    return std::nullopt;
}

Fault app_config_inner(std::string_view name, const Value& v, const std::string& path) {
    if (name == "strategy") return record_fault(v, strategy_config_fields(), path + ".", strategy_inner);
    if (name == "watch_wallets") return list_fault(v, watch_wallet_config_fields(), path, nullptr);
    return std::nullopt;
}

}  // namespace

Result<TakeProfitLevel> Reader<TakeProfitLevel>::read(const Value& v) {
    return read_record(v, "TakeProfitLevel", take_profit_level_fields(), TakeProfitLevel{});
}

Result<StrategyConfig> Reader<StrategyConfig>::read(const Value& v) {
    return read_record(v, "StrategyConfig", strategy_config_fields(), StrategyConfig{});
}

Result<WatchWalletConfig> Reader<WatchWalletConfig>::read(const Value& v) {
    return read_record(v, "WatchWalletConfig", watch_wallet_config_fields(), WatchWalletConfig{});
}

Result<AppConfig> Reader<AppConfig>::read(const Value& v) {
    return read_record(v, "AppConfig", app_config_fields(), AppConfig{});
}

}  // namespace quindarex::json

namespace quindarex {

std::optional<ConfigFault> config_fault(std::string_view text) {
    auto v = json::parse(text);
    if (!v.ok()) return ConfigFault{"", "is not one JSON value in UTF-8"};
    if (auto fault = json::record_fault(*v, json::app_config_fields(), "", json::app_config_inner)) return fault;
    if (!json::read<AppConfig>(*v).ok()) return ConfigFault{"", "does not read as the settings"};
    return std::nullopt;
}

}  // namespace quindarex
