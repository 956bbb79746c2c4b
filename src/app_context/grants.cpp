/*
 * Decides what a page may do: call a framework command, open a URL or use a path. The standard
 * grant table is built once from a fixed list and read by decide_call and opener_allows, which
 * match patterns through glob_match and refuse a plugin command or URL that no entry covers.
 * DialogScope is separate, changing state: a path must be recorded with allow before allows
 * accepts it, and a mutex guards the set.
 */
#include "app_context/grants.hpp"

#include <filesystem>

#include "core/url/percent.hpp"

namespace quindarex {

namespace {

struct PluginGrants {
    std::string_view plugin;
    std::vector<std::string_view> commands;
};

// The permission sets that the application's capability names, resolved to their commands.
const std::vector<PluginGrants>& granted_commands() {
    // Commands are looked up by their exact key, without wildcards, so decide_call refuses a
    // plugin command that is not listed here.
    static const std::vector<PluginGrants> kGrants = {
        {"app",
         {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "version", "framework_version"}},
        {"event", {"emit", "emit_to", "listen", "unlisten"}},
        {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
        {"menu",
         {"append",
          "create_default",
          "get",
          "insert",
          "is_checked",
          "is_enabled",
          "items",
          "new",
          "popup",
          "prepend",
          "remove",
          "remove_at",
          "set_accelerator",
          "set_as_app_menu",
          "set_as_help_menu_for_nsapp",
          "set_as_window_menu",
          "set_as_windows_menu_for_nsapp",
          "set_checked",
          "set_enabled",
          "set_icon",
          "set_text",
          "text"}},
        {"path",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
        {"resources", {"close"}},
        {"tray",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
          "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
        {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
        {"window",
         {"available_monitors",
          "current_monitor",
          "cursor_position",
          "get_all_windows",
          "inner_position",
          "inner_size",
          "internal_toggle_maximize",
          "is_always_on_top",
          "is_closable",
          "is_decorated",
          "is_enabled",
          "is_focused",
          "is_fullscreen",
          "is_maximizable",
          "is_maximized",
          "is_minimizable",
          "is_minimized",
          "is_resizable",
          "is_visible",
          "monitor_from_point",
          "outer_position",
          "outer_size",
          "primary_monitor",
          "scale_factor",
          "theme",
          "title",
          "start_dragging"}},
        {"dialog", {"ask", "confirm", "message", "open", "save"}},
        {"fs",
         {"copy_file", "create", "ftruncate", "mkdir", "remove", "rename", "truncate", "write", "write_file",
          "write_text_file"}},
        {"opener", {"open_url", "reveal_item_in_dir"}},
        {"process", {"exit", "restart"}},
        {"updater", {"check", "download", "download_and_install", "install"}},
        {"deep-link", {"get_current"}},
        {"window-state", {"filename", "restore_state", "save_window_state"}},
    };
    return kGrants;
}

// Keys that several permission entries name hold the same grant more than once; a key counts as granted once.
int grant_multiplicity(std::string_view key) {
    if (key == "plugin:event|emit" || key == "plugin:event|listen") return 3;
    if (key == "plugin:event|emit_to" || key == "plugin:event|unlisten" || key == "plugin:fs|write_text_file") {
        return 2;
    }
    return 1;
}

constexpr std::string_view kPluginPrefix = "plugin:";

}  // namespace

GrantTable::GrantTable() {
    for (const auto& p : granted_commands()) {
        for (auto cmd : p.commands) {
            // The plugin "event" and the command "emit" give "plugin:event|emit", whose list then
            // receives three equal grants for the window "main".
            std::string key = std::string(kPluginPrefix) + std::string(p.plugin) + "|" + std::string(cmd);
            int n = grant_multiplicity(key);
            auto& list = grants_[key];
            for (int i = 0; i < n; ++i) list.push_back(Grant{PageContext::Local, {"main"}});
        }
    }
    opener_allow_ = {"mailto:*", "tel:*", "http://*", "https://*"};
}

const GrantTable& GrantTable::standard() {
    static const GrantTable table;
    return table;
}

bool glob_match(std::string_view p, std::string_view t) {
    // star is the pattern position of the latest star taken, npos until there is one; mark is the
    // text position from which the pattern after that star is currently being tried.
    std::size_t pi = 0, ti = 0, star = std::string_view::npos, mark = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ti;
        } else if (star != std::string_view::npos) {
            // On a mismatch the latest star swallows one more character and the rest of the
            // pattern is tried again. With "a*b" on "axbxb", the first b matches too early; the x
            // after it brings the match back here, and the star grows until the last b ends both
            // texts.
            pi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    // The text is used up, so the pattern must be too, apart from stars that can stand for
    // nothing: "ab*" fits "ab".
    return pi == p.size();
}

Result<void> decide_call(const GrantTable& table, std::string_view key, std::string_view label, PageContext context) {
    // A key without the plugin prefix is an application command and passes before any table, label
    // or context is looked at.
    if (key.substr(0, kPluginPrefix.size()) != kPluginPrefix) return ok();
    const std::string k(key);
    // Denial is checked ahead of the grants, so a key in both tables is refused.
    if (table.denied().count(k)) return err(k + " not allowed: the command is denied");
    auto it = table.grants().find(k);
    if (it == table.grants().end()) return err(k + " not allowed: no permission grants it");
    for (const Grant& g : it->second) {
        // The context and the window must fit within the same grant; one grant's context cannot be
        // combined with another's window.
        if (g.context != context) continue;
        for (const auto& pattern : g.windows) {
            if (glob_match(pattern, label)) return ok();
        }
    }
    // The refusal is the same either way; only the reason differs, and a foreign page is told
    // about its context before its window.
    if (context != PageContext::Local) return err(k + " not allowed: only the application's own page may call it");
    return err(k + " not allowed on window \"" + std::string(label) + "\"");
}

namespace {

char fold_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A query parameter's name as a mail client reads it: percent-decoded, in lower case.
std::string parameter_name(std::string_view part) {
    // Decoding has to come before folding, because an escape can hide a capital: "%41ttach"
    // decodes to "Attach" and then folds to "attach". A part without "=" is a name as a whole.
    std::string out = percent_decode(part.substr(0, part.find('=')));
    for (char& c : out) c = fold_ascii(c);
    return out;
}

// Some mail clients attach the file that a mail link's "attach" or "attachment" parameter names.
bool mail_link_attaches(std::string_view url) {
    constexpr std::string_view kScheme = "mailto:";
    if (url.size() < kScheme.size()) return false;
    // The scheme is compared without regard to ASCII case, so "MailTo:" counts as a mail link as
    // well.
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        if (fold_ascii(url[i]) != kScheme[i]) return false;
    }
    std::size_t q = url.find('?');
    if (q == std::string_view::npos) return false;
    std::string_view query = url.substr(q + 1);
    // Takes the parameters one by one between ampersands; "subject=x&attach=f" is refused on the
    // second round. An empty query gives one empty name and ends the loop.
    while (true) {
        std::size_t amp = query.find('&');
        std::string name = parameter_name(query.substr(0, amp));
        if (name == "attach" || name == "attachment") return true;
        if (amp == std::string_view::npos) return false;
        query.remove_prefix(amp + 1);
    }
}

}  // namespace

Result<void> opener_allows(const GrantTable& table, std::string_view url) {
    // The opener hands the URL to whatever program the desktop picks: a blank or a control character there can
    // split or bend what that program reads.
    for (char c : url) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters; the cast keeps them out of this test.
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7f) return err("Not allowed to open url with blanks or control characters");
    }
    // This must run before the allow list, whose "mailto:*" would otherwise accept the link.
    if (mail_link_attaches(url)) return err("Not allowed to open a mail link that attaches a file");
    for (const auto& pattern : table.opener_allow()) {
        if (glob_match(pattern, url)) return ok();
    }
    return err("Not allowed to open url " + std::string(url));
}

void DialogScope::allow(const std::string& path) {
    std::lock_guard lk(m_);
    // Normalizing works on the text alone, so a file that does not exist yet can be recorded.
    // "/a/b/../c.txt" is stored as "/a/c.txt".
    paths_.insert(std::filesystem::path(path).lexically_normal().string());
}

bool DialogScope::allows(const std::string& path) const {
    std::lock_guard lk(m_);
    // The same normalizing as in allow is needed here, or two spellings of one picked path would
    // not compare equal.
    return paths_.count(std::filesystem::path(path).lexically_normal().string()) > 0;
}

}  // namespace quindarex
