/*
 * Answers the "plugin:" calls a page makes, choosing the branch by the call's key and handing back
 * JSON text or an error through reply. Work that belongs to the application, such as opening a
 * URL, restarting or updating, goes through hooks, and an unset hook mostly turns into an error
 * answer. Saving takes two calls: save lets the user pick a file and adds it to scope_, and
 * write_text_file then accepts only paths which scope_ allows. DeepLinks holds the start URLs
 * behind a mutex and is read by get_current.
 */
#include "desktop/gtk/page_plugins.hpp"

#include <webkit2/webkit2.h>

#include <climits>
#include <fstream>

#include "core/json/write.hpp"

namespace quindarex::desktop::gtk {

namespace {

// A key at the top wins over the same key in "options": {"options": {"defaultPath": "a.txt"}}
// yields "a.txt" only because the top has no defaultPath.
const json::Value* member(const json::Value& args, std::string_view key) {
    // The dialog plugin's calls carry their settings in "options"; plain ones at the top.
    if (const json::Value* v = args.find(key)) return v;
    if (const json::Value* o = args.find("options"); o && o->is_object()) return o->find(key);
    return nullptr;
}

// Replies are JSON, so plain text must be quoted and escaped first: 1.2.0 becomes "1.2.0" with its
// quotes.
std::string json_text(std::string_view s) {
    json::Writer w;
    w.string(s);
    return w.take();
}

}  // namespace

std::vector<std::string> DeepLinks::of_scheme(const std::vector<std::string>& urls) {
    std::vector<std::string> out;
    const std::string prefix = std::string(kDeepLinkScheme) + ":";
    for (const auto& u : urls) {
        // The strict size test drops a URL that is only the scheme and its colon. Order and
        // duplicates are kept.
        if (u.size() > prefix.size() && u.compare(0, prefix.size(), prefix) == 0) out.push_back(u);
    }
    return out;
}

void DeepLinks::set_start(std::vector<std::string> urls) {
    std::lock_guard lk(m_);
    // An empty list is stored as no value, so the page gets null rather than an empty array.
    if (urls.empty()) {
        start_.reset();
    } else {
        start_ = std::move(urls);
    }
}

// Returns a copy made under the lock, so the caller can walk it while set_start replaces the
// original.
std::optional<std::vector<std::string>> DeepLinks::current() const {
    std::lock_guard lk(m_);
    return start_;
}

PagePlugins::PagePlugins(const AppContext& context, DeepLinks& links, Hooks hooks)
    : context_(context), links_(links), hooks_(std::move(hooks)) {}

void PagePlugins::call(const std::string& key, const json::Value& args, std::function<void(CommandAnswer)> reply) {
    if (key == "plugin:app|version") return reply(json_text(context_.package.version.text()));
    if (key == "plugin:app|name") return reply(json_text(context_.package.name));
    if (key == "plugin:app|identifier") return reply(json_text(context_.config.identifier));
    if (key == "plugin:app|framework_version") {
        return reply(json_text(std::to_string(webkit_get_major_version()) + "." +
                               std::to_string(webkit_get_minor_version()) + "." +
                               std::to_string(webkit_get_micro_version())));
    }
    if (key == "plugin:deep-link|get_current") {
        auto urls = links_.current();
        if (!urls) return reply(answer_null());
        json::Writer w;
        w.begin_array();
        for (const auto& u : *urls) w.string(u);
        w.end_array();
        return reply(w.take());
    }
    if (key == "plugin:opener|open_url") {
        const json::Value* url = args.find("url");
        if (!url || !url->is_string()) return reply(err("invalid args for plugin:opener|open_url: expected {url}"));
        // The program that opens the URL is the desktop's choice, never the page's.
        if (const json::Value* with = args.find("with"); with && !with->is_null()) {
            // A null "with" counts as absent; any other value is refused before the URL itself is
            // checked.
            return reply(err("Not allowed to open url " + url->as_string() + " with another program"));
        }
        if (auto allowed = opener_allows(GrantTable::standard(), url->as_string()); !allowed.ok()) {
            return reply(std::move(allowed).take_error());
        }
        if (!hooks_.open_url) return reply(err("Failed to open url " + url->as_string()));
        // Answered once the opener is through, so that the page learns when no browser took the URL.
        hooks_.open_url(url->as_string(), [reply = std::move(reply), text = url->as_string()](Result<void> opened) {
            if (opened.ok()) return reply(answer_null());
            reply(err("Failed to open url " + text + ": " + opened.error()));
        });
        // No answer is given here: reply has moved into the callback, which also keeps its own
        // copy of the URL because args may be gone by then.
        return;
    }
    if (key == "plugin:dialog|save") return save(args, std::move(reply));
    if (key == "plugin:fs|write_text_file") return reply(write_text_file(args));
    if (key == "plugin:window|start_dragging") {
        GtkWindow* w = hooks_.window ? hooks_.window() : nullptr;
        const WebShell::Press* p = hooks_.last_press ? hooks_.last_press() : nullptr;
        // The window manager's move drag needs the button, root position and time of a real press,
        // so without a recorded one the call fails.
        if (!w || !p || !p->valid) return reply(err("no pointer press to drag the window with"));
        gtk_window_begin_move_drag(w, p->button, p->root_x, p->root_y, p->time);
        return reply(answer_null());
    }
    if (key == "plugin:process|restart") {
        if (hooks_.restart) hooks_.restart();
        // Reached only if the hook is unset or has returned, and either is reported to the page as
        // a failed restart.
        return reply(err("the application could not restart"));
    }
    if (key == "plugin:process|exit") {
        // A code outside what a process can return, or none, exits with 0.
        const json::Value* code = args.find("code");
        const std::optional<std::int64_t> value = code ? code->as_int64() : std::nullopt;
        // The range is tested on the 64-bit value before the cast: 3 passes as 3, while 5000000000
        // is above INT_MAX and becomes 0.
        const bool fits = value && *value >= INT_MIN && *value <= INT_MAX;
        if (hooks_.exit) hooks_.exit(fits ? static_cast<int>(*value) : 0);
        return reply(answer_null());
    }
    if (key == "plugin:window-state|filename") return reply(json_text(kWindowStateFile));
    if (key == "plugin:window-state|save_window_state" || key == "plugin:window-state|restore_state") {
        auto& hook =
            key == "plugin:window-state|save_window_state" ? hooks_.save_window_state : hooks_.restore_window_state;
        if (!hook) return reply(err(key + " is not available"));
        auto r = hook();
        return reply(r.ok() ? answer_null() : CommandAnswer(std::move(r).take_error()));
    }
    // Matches the prefix only at position 0. The hook receives the rest, so "plugin:updater|check"
    // arrives as "check".
    if (key.rfind("plugin:updater|", 0) == 0) {
        if (!hooks_.updater) return reply(err("Updates are not available in this version of the application"));
        return hooks_.updater(key.substr(std::string_view("plugin:updater|").size()), args, std::move(reply));
    }
    reply(err(key + " is not available in this application"));
}

// Answers with the chosen path, or null when the dialog gives none. The callback keeps a pointer
// to this object, which must outlive the open dialog.
void PagePlugins::save(const json::Value& args, std::function<void(CommandAnswer)> reply) {
    std::string suggested;
    if (const json::Value* d = member(args, "defaultPath"); d && d->is_string()) suggested = d->as_string();
    auto done = [this, reply = std::move(reply)](std::optional<std::string> path) {
        if (!path) return reply(answer_null());
        // The chosen file is writable for the rest of the run, and no other.
        scope_.allow(*path);
        reply(json_text(*path));
    };
    // A hook takes the place of the GTK dialog and must call done in the same way.
    if (hooks_.save_dialog) {
        hooks_.save_dialog(suggested, std::move(done));
        return;
    }
    run_save_dialog(hooks_.window ? hooks_.window() : nullptr, suggested, std::move(done));
}

CommandAnswer PagePlugins::write_text_file(const json::Value& args) {
    const json::Value* path = args.find("path");
    const json::Value* contents = args.find("contents");
    // The text may come under either name; "contents" wins when both are present.
    if (!contents) contents = args.find("data");
    if (!path || !path->is_string() || !contents || !contents->is_string()) {
        return err("invalid args for plugin:fs|write_text_file: expected {path, contents}");
    }
    // Must come before the stream is opened, since opening with trunc already empties the file.
    if (!scope_.allows(path->as_string())) return err("forbidden path: " + path->as_string());
    std::ofstream out(path->as_string(), std::ios::binary | std::ios::trunc);
    out << contents->as_string();
    // The stream remembers earlier failures, so this one test also covers a failed open or write.
    if (!out.flush()) return err("failed to write " + path->as_string());
    return answer_null();
}

// Returns as soon as the dialog is shown; done runs later, from the response handler.
void run_save_dialog(GtkWindow* parent, const std::string& suggested,
                     std::function<void(std::optional<std::string>)> done) {
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    if (!suggested.empty()) {
        // Only the part after the last slash is suggested: in "exports/report.csv" the slash is at
        // 7, so the name starts at 8 and is "report.csv". Without a slash the whole text is used.
        std::string name = suggested.substr(suggested.rfind('/') == std::string::npos ? 0 : suggested.rfind('/') + 1);
        gtk_file_chooser_set_current_name(fc, name.c_str());
    }
    // The signal carries a bare pointer, so the callback moves to the heap to outlive this
    // function; the response handler deletes it.
    auto* held = new std::function<void(std::optional<std::string>)>(std::move(done));
    g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
                         auto* f = static_cast<std::function<void(std::optional<std::string>)>*>(data);
                         std::optional<std::string> path;
                         if (response == GTK_RESPONSE_ACCEPT) {
                             // A choice without a local file name gives null here, and done then
                             // sees no path, just as after a cancel.
                             if (char* p = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d))) {
                                 path = p;
                                 g_free(p);
                             }
                         }
                         (*f)(std::move(path));
                         delete f;
                         // Releases the reference from gtk_file_chooser_native_new, held until now
                         // to keep the dialog alive while it is open.
                         g_object_unref(d);
                     }),
                     held);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace quindarex::desktop::gtk
