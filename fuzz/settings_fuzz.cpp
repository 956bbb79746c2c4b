// A settings file that reads must, once saved, read back as the same settings, and saving those again must
// write the same text. Saving is config_to_file_text, the text that save_config_to_disk writes.
// Every member read must also be what nlohmann reads in the same text, under the reader's rules written out
// here once more: a record is an object (unknown names skipped) or an array by position; a required member
// must be there, a defaulted one takes the record's default when absent (or left off the array's end), a
// nullable one is none when absent or null but keeps its array slot.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/check.hpp"
#include "fuzz/second_reading.hpp"
#include "state/app_config_json.hpp"

namespace fz = quindarex::fuzz;
using fz::check;
using fz::Json;
using quindarex::AppConfig;

namespace {

// What absence means depends on the record's shape: in an object only Required insists on the
// member, while in an array everything but Default needs its slot.
enum class Presence { Required, Default, Nullable };

// One record of the text, walked member by member in declared order.
class Record {
public:
    // The count has to match the number of members then walked, so a field added to a record
    // raises it too. It bounds arrays only: a take-profit level given as four elements is a
    // finding, while an object may hold extra names.
    Record(std::string path, const Json& j, std::size_t members) : path_(std::move(path)), j_(j) {
        check(j.is_object() || j.is_array(), "a record read from neither an object nor an array", path_);
        if (j.is_array()) check(j.size() <= members, "a record read from an array with too many elements", path_);
    }

    // Looks the member up by position or by name, then compares what was read with the default if
    // there is no value, or hands both to same if there is. Calls have to follow the declared
    // order, because an array element is known by its position alone.
    template <class M, class Same>
    void member(std::string_view name, Presence presence, const M& got, const M& absent, Same same) {
        const std::string at = path_ + "." + std::string(name);
        const Json* value = nullptr;
        if (j_.is_array()) {
            if (next_ < j_.size()) value = &j_[next_];
            // For a take-profit level, [50, 100] passes, as only the defaulted third member is
            // left off; [50] is a finding at sell_pct.
            check(value != nullptr || presence == Presence::Default, "a record read from an array too short", at);
        } else {
            value = fz::member_of(j_, name);
            check(value != nullptr || presence != Presence::Required, "a required member read though absent", at);
        }
        // Advances for absent members as well, so a later member is not matched with an earlier
        // one's slot.
        ++next_;
        // Only absence lands here. A member written as null has a value and goes to same, where a
        // plain type does not accept it and a nullable one does.
        if (value == nullptr) {
            check(got == absent, "an absent member read as something other than its default", at);
        } else {
            same(at, got, *value);
        }
    }

    // For booleans, integers, floating-point numbers and strings; another type stops the build in
    // same_value. Lists and nested records go through member with a checker of their own.
    template <class M>
    void plain(std::string_view name, Presence presence, const M& got, const M& absent) {
        member(name, presence, got, absent,
               [](const std::string& at, const M& g, const Json& j) { fz::same_value(at, g, j); });
    }

    // None is the result wanted both for a member left out of an object and for a null in its
    // slot: member settles the first, same_optional the second.
    void nullable(std::string_view name, const std::optional<std::string>& got) {
        member(name, Presence::Nullable, got, std::optional<std::string>{},
               [](const std::string& at, const std::optional<std::string>& g, const Json& j) {
                   fz::same_optional(at, g, &j);
               });
    }

private:
    std::string path_;
    // Held by reference, so the JSON value has to outlive the record.
    const Json& j_;
    // Position of the next member in declared order, read only when the record is an array.
    std::size_t next_ = 0;
};

// Makes a checker that member can take as its same argument. The item checker is copied into it,
// so the result stays usable after this call. T has to be named by the caller, as no argument
// carries it.
template <class T, class Same>
auto list_of(Same same_item) {
    return [same_item](const std::string& at, const std::vector<T>& got, const Json& j) {
        // The lengths are compared before the items are indexed. An object in place of a list is a
        // finding even when it has as many members.
        check(j.is_array() && j.size() == got.size(), "a list read with another length", at);
        // The index goes into the path, so a finding in a nested record reads like
        // settings.watch_wallets[1].label.
        for (std::size_t i = 0; i < got.size(); ++i) same_item(at + "[" + std::to_string(i) + "]", got[i], j[i]);
    };
}

// Each item follows the rules of its own type, so in a list of std::uint32_t a fraction or a
// negative number that was read is a finding.
template <class T>
auto plain_list() {
    return list_of<T>([](const std::string& at, const T& g, const Json& j) { fz::same_value(at, g, j); });
}

void same_level(const std::string& path, const quindarex::TakeProfitLevel& l, const Json& j) {
    // A default-built record supplies the values expected for absent members. They matter for the
    // defaulted ones alone, since a required member that is absent is already a finding.
    const quindarex::TakeProfitLevel d{};
    Record r(path, j, 3);
    r.plain("profit_pct", Presence::Required, l.profit_pct, d.profit_pct);
    r.plain("sell_pct", Presence::Required, l.sell_pct, d.sell_pct);
    r.plain("trailing_stop_pct", Presence::Default, l.trailing_stop_pct, d.trailing_stop_pct);
}

// An array form needs at least six elements, because trailing_stop_pct is required and sits sixth.
// The defaulted members before it therefore keep their slots, and only the last four can be left
// off.
void same_strategy(const std::string& path, const quindarex::StrategyConfig& s, const Json& j) {
    const quindarex::StrategyConfig d{};
    Record r(path, j, 10);
    r.plain("target_profit_enabled", Presence::Default, s.target_profit_enabled, d.target_profit_enabled);
    r.plain("target_profit_pct", Presence::Required, s.target_profit_pct, d.target_profit_pct);
    r.plain("stop_loss_enabled", Presence::Default, s.stop_loss_enabled, d.stop_loss_enabled);
    r.plain("stop_loss_pct", Presence::Required, s.stop_loss_pct, d.stop_loss_pct);
    r.plain("trailing_stop_enabled", Presence::Default, s.trailing_stop_enabled, d.trailing_stop_enabled);
    r.plain("trailing_stop_pct", Presence::Required, s.trailing_stop_pct, d.trailing_stop_pct);
    // Each level is walked as a record of its own by same_level, under a path such as
    // settings.strategy.take_profit_levels[0].
    r.member("take_profit_levels", Presence::Default, s.take_profit_levels, d.take_profit_levels,
             list_of<quindarex::TakeProfitLevel>(same_level));
    r.plain("liquidity_guard", Presence::Default, s.liquidity_guard, d.liquidity_guard);
    r.plain("breakeven_trail_enabled", Presence::Default, s.breakeven_trail_enabled, d.breakeven_trail_enabled);
    r.plain("breakeven_trail_pct", Presence::Default, s.breakeven_trail_pct, d.breakeven_trail_pct);
}

// As an array it needs two elements at least: the label may be null but still takes the second
// slot, and the three members after it have defaults.
void same_watch_wallet(const std::string& path, const quindarex::WatchWalletConfig& w, const Json& j) {
    const quindarex::WatchWalletConfig d{};
    Record r(path, j, 5);
    r.plain("pubkey", Presence::Required, w.pubkey, d.pubkey);
    r.nullable("label", w.label);
    r.plain("buy_amount", Presence::Default, w.buy_amount, d.buy_amount);
    r.plain("buy_amount_usd1", Presence::Default, w.buy_amount_usd1, d.buy_amount_usd1);
    r.plain("enabled", Presence::Default, w.enabled, d.enabled);
}

// The calls below mirror the declared order of AppConfig's members, and swapping two would compare
// array elements with the wrong fields. An array form has to reach deadline_timeout_sec, the
// eleventh and last required member.
void same_config(const AppConfig& c, const Json& j) {
    const AppConfig d{};
    Record r("settings", j, 25);
    r.nullable("api_key", c.api_key);
    r.plain("rpc_url", Presence::Default, c.rpc_url, d.rpc_url);
    r.member("wallet_pubkeys", Presence::Required, c.wallet_pubkeys, d.wallet_pubkeys, plain_list<std::string>());
    // same_strategy has the parameters that member expects of a checker, so it is passed as it
    // stands.
    r.member("strategy", Presence::Required, c.strategy, d.strategy, same_strategy);
    r.plain("send_mode", Presence::Required, c.send_mode, d.send_mode);
    r.plain("tip_lamports", Presence::Required, c.tip_lamports, d.tip_lamports);
    r.nullable("astralane_api_key", c.astralane_api_key);
    r.plain("astralane_region", Presence::Default, c.astralane_region, d.astralane_region);
    r.plain("sell_on_graduation", Presence::Required, c.sell_on_graduation, d.sell_on_graduation);
    r.plain("deadline_timeout_enabled", Presence::Default, c.deadline_timeout_enabled, d.deadline_timeout_enabled);
    r.plain("deadline_timeout_sec", Presence::Required, c.deadline_timeout_sec, d.deadline_timeout_sec);
    r.plain("currency", Presence::Default, c.currency, d.currency);
    r.plain("show_usd1", Presence::Default, c.show_usd1, d.show_usd1);
    r.plain("show_tray_icon", Presence::Default, c.show_tray_icon, d.show_tray_icon);
    r.plain("notification_sound", Presence::Default, c.notification_sound, d.notification_sound);
    r.plain("connect_on_startup", Presence::Default, c.connect_on_startup, d.connect_on_startup);
    r.plain("sentry_enabled", Presence::Default, c.sentry_enabled, d.sentry_enabled);
    r.plain("auto_lock_minutes", Presence::Default, c.auto_lock_minutes, d.auto_lock_minutes);
    r.member("quick_buy_amounts_sol", Presence::Default, c.quick_buy_amounts_sol, d.quick_buy_amounts_sol,
             plain_list<double>());
    r.member("quick_buy_amounts_usd1", Presence::Default, c.quick_buy_amounts_usd1, d.quick_buy_amounts_usd1,
             plain_list<double>());
    // The items are unsigned integers here, unlike the two amount lists above, which accept any
    // JSON number.
    r.member("quick_sell_pcts", Presence::Default, c.quick_sell_pcts, d.quick_sell_pcts, plain_list<std::uint32_t>());
    r.plain("slippage_bps", Presence::Default, c.slippage_bps, d.slippage_bps);
    r.plain("mirror_usd1", Presence::Default, c.mirror_usd1, d.mirror_usd1);
    r.plain("separate_mirror", Presence::Default, c.separate_mirror, d.separate_mirror);
    r.member("watch_wallets", Presence::Default, c.watch_wallets, d.watch_wallets,
             list_of<quindarex::WatchWalletConfig>(same_watch_wallet));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto read = quindarex::config_from_text(fz::as_text(data, size));
    if (!read.ok()) {
        // Refusing a text is a valid outcome, provided the failure says something.
        check(!read.error().empty(), "empty failure text");
        return 0;
    }
    // Done before the round trip, which a member misread the same way each time would pass. The
    // second reading is a temporary that lives until this call ends, long enough for the records
    // that refer to it.
    same_config(*read, fz::second_reading(fz::as_text(data, size)));
    std::string saved = quindarex::config_to_file_text(*read);
    auto again = quindarex::config_from_text(saved);
    // The message is built before check looks at its condition, so error() is asked for only when
    // the reading did fail.
    check(again.ok(), "saved settings do not read: " + (again.ok() ? std::string() : again.error()), saved);
    check(*again == *read, "saved settings read back different", saved);
    // Compares the text itself, so a difference in order or number form shows even where the two
    // settings compare equal.
    check(quindarex::config_to_file_text(*again) == saved, "saving is not stable", saved);
    return 0;
}
