/*
 * Drives a running page from outside: request lines come in on standard input, run on the main
 * thread, and are answered through a private copy of the original standard output. The constructor
 * sets up that descriptor and reads the settings, hold_commands wraps the chosen commands, and
 * start launches the reader. The wrappers and the request handler share the same Hold objects, so
 * a release reaches a coroutine that is already waiting. hand_over belongs just before the process
 * replaces its image.
 */
#include "app/probe/page_probe.hpp"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "core/json/parse.hpp"
#include "core/json/write.hpp"
#include "core/runtime/runtime.hpp"
#include "desktop/gtk/main_thread.hpp"
#include "framework/line_reader.hpp"

namespace quindarex::probe {

namespace {

constexpr const char* kLogDomain = "quindarex";

std::string env_text(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// "name[:ms],name[:ms]..." as the hold setting gives it; a malformed time holds until released.
std::map<std::string, std::shared_ptr<PageProbe::Hold>> parse_holds(const std::string& text) {
    std::map<std::string, std::shared_ptr<PageProbe::Hold>> holds;
    std::size_t start = 0;
    // For "load_config:3000,has_wallet" the first item ends at 16 and the next starts at 17; that
    // one ends at 27, the text's size, so start becomes 28 and the loop stops. Empty text passes
    // once with an empty item and gives no holds.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        auto hold = std::make_shared<PageProbe::Hold>();
        std::size_t colon = item.find(':');
        if (colon != std::string::npos) {
            hold->time = std::chrono::milliseconds(std::strtoll(item.c_str() + colon + 1, nullptr, 10));
            // A negative time becomes zero, which means no deadline.
            if (hold->time.count() < 0) hold->time = std::chrono::milliseconds(0);
            item.resize(colon);
        }
        // A name listed twice keeps its last entry.
        holds[item] = hold;
    }
    return holds;
}

// Only a plain http(s) origin: no text that could end the directive or add one.
bool plain_origin(const std::string& o) {
    // A position of 0 makes rfind a test for the prefix alone. In the loop below, a space or a
    // semicolon is what would start another source or directive, and neither is accepted; brackets
    // are there for IPv6 hosts.
    if (o.rfind("http://", 0) != 0 && o.rfind("https://", 0) != 0) return false;
    for (char c : o) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '/' ||
                  c == '.' || c == '-' || c == '[' || c == ']';
        if (!ok) return false;
    }
    return true;
}

// The command, its name and the hold come by value, so the coroutine's frame owns them across its
// suspensions; the context and the call are references and must outlive it.
Task<CommandAnswer> answer_after_hold(CommandFn inner, std::string name, std::shared_ptr<PageProbe::Hold> hold,
                                      CommandContext& ctx, const CommandCall& call) {
    // The command does its work at once; only its answer is kept back.
    CommandAnswer answer = co_await inner(ctx, call);
    g_log(kLogDomain, G_LOG_LEVEL_DEBUG, "holding %s", name.c_str());
    auto until = std::chrono::steady_clock::now() + hold->time;
    // Polls every 20 ms, so a release or the deadline is noticed at the next wake-up. The released
    // flag is never cleared: after one release, later calls of the command pass straight through.
    while (!hold->released.load()) {
        if (hold->time.count() > 0 && std::chrono::steady_clock::now() >= until) break;
        co_await sleep_for(std::chrono::milliseconds(20));
    }
    co_return answer;
}

}  // namespace

// What the reader thread and the main thread share; it outlives the probe, since the reader never ends.
struct PageProbe::Channel {
    int answers_fd = -1;
    std::mutex write_m;
    std::function<WebKitWebView*()> view;
    std::map<std::string, std::shared_ptr<Hold>> holds;

    void write_line(std::string line) {
        line += '\n';
        // One lock covers the whole line, so a partial write is continued before another line can
        // begin.
        std::lock_guard lk(write_m);
        std::size_t done = 0;
        while (done < line.size()) {
            ssize_t n = ::write(answers_fd, line.data() + done, line.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }

    void answer_value(const json::Value& id, const std::string& value_json) {
        json::Writer w;
        w.begin_object().key("id").value(id).key("value").raw(value_json).end_object();
        write_line(w.take());
    }

    void answer_error(const json::Value& id, const std::string& error) {
        json::Writer w;
        w.begin_object().key("id").value(id).key("error").string(error).end_object();
        write_line(w.take());
    }

    void evaluate(json::Value id, std::string script);
    void handle(const std::string& line);
};

void PageProbe::Channel::evaluate(json::Value id, std::string script) {
    WebKitWebView* v = view ? view() : nullptr;
    if (!v) {
        answer_error(id, "the page is not open yet");
        return;
    }
    struct Pending {
        Channel* channel;
        json::Value id;
    };
    webkit_web_view_call_async_javascript_function(
        v, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* res, gpointer data) {
            // Takes ownership back from the call below, so every return frees the pending request.
            std::unique_ptr<Pending> p(static_cast<Pending*>(data));
            GError* e = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &e);
            if (!value) {
                p->channel->answer_error(p->id, e && e->message ? e->message : "the script failed");
                g_clear_error(&e);
                return;
            }
            // Stays "null" for undefined and for a value that has no JSON form.
            std::string text = "null";
            if (!jsc_value_is_undefined(value)) {
                if (char* j = jsc_value_to_json(value, 0)) {
                    text = j;
                    g_free(j);
                }
            }
            g_object_unref(value);
            p->channel->answer_value(p->id, text);
        },
        new Pending{this, std::move(id)});
}

void PageProbe::Channel::handle(const std::string& line) {
    auto request = json::parse(line);
    json::Value none;
    if (!request.ok() || !request->is_object()) {
        answer_error(none, "a request is one JSON object a line");
        return;
    }
    const json::Value* id = request->find("id");
    const json::Value& reply_id = id ? *id : none;
    // A request that has both texts is treated as a script.
    if (const json::Value* script = request->find("script"); script && script->is_string()) {
        evaluate(reply_id, script->as_string());
        return;
    }
    if (const json::Value* name = request->find("release"); name && name->is_string()) {
        auto it = holds.find(name->as_string());
        // A release may come before the command is called: the flag stays set and that call is not
        // held.
        if (it != holds.end()) it->second->released = true;
        answer_value(reply_id, it != holds.end() ? "true" : "false");
        return;
    }
    answer_error(reply_id, "a request has a \"script\" or a \"release\" text");
}

PageProbe::PageProbe() : channel_(std::make_shared<Channel>()) {
    // The answers keep standard output to themselves: whatever else writes there lands on standard error.
    channel_->answers_fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    g_log_writer_default_set_use_stderr(TRUE);
    holds_ = parse_holds(env_text("QX_PROBE_HOLD"));
    // The copied map points to the same Hold objects, which is how a release reaches the wrapped
    // commands.
    channel_->holds = holds_;
    std::string origin = env_text("QX_PROBE_CONNECT_ORIGIN");
    if (!origin.empty() && plain_origin(origin)) connect_origin_ = origin;
}

std::string PageProbe::widen_policy(std::string policy) const {
    if (connect_origin_.empty()) return policy;
    constexpr std::string_view kDirective = "connect-src ";
    std::size_t at = policy.find(kDirective);
    if (at == std::string::npos) return policy;
    std::size_t end = policy.find(';', at);
    policy.insert(end == std::string::npos ? policy.size() : end, " " + connect_origin_);
    return policy;
}

void PageProbe::hold_commands(CommandTable& table) const {
    for (const auto& [name, hold] : holds_) {
        const CommandFn* found = table.find(name);
        if (!found) continue;
        // The original function is copied into the wrapper, since found points at the entry being
        // replaced.
        table.replace_for_test(name,
                               [fn = *found, name = name, hold = hold](CommandContext& ctx, const CommandCall& call) {
                                   return answer_after_hold(fn, name, hold, ctx, call);
                               });
    }
}

void PageProbe::start(std::function<WebKitWebView*()> view) {
    channel_->view = std::move(view);
    // The reader blocks on standard input for the whole run; the process's end takes it along.
    std::thread([channel = channel_] {
        LineReader reader(STDIN_FILENO);
        std::string line;
        while (reader.next(line)) {
            // Each posted request needs its own text, as the reader goes on to refill line.
            std::string request = line;
            desktop::gtk::post_to_main([channel, request] { channel->handle(request); });
        }
    }).detach();
}

// The duplicate on descriptor 1 does not carry the close-on-exec flag, so it survives into the new
// image while answers_fd is closed.
void PageProbe::hand_over() const { ::dup2(channel_->answers_fd, STDOUT_FILENO); }

}  // namespace quindarex::probe
