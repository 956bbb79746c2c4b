#include "app/headless_host.hpp"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <string_view>

#include "core/json/parse.hpp"
#include "core/json/write.hpp"
#include "core/runtime/runtime.hpp"
#include "core/secret/secret_bytes.hpp"
#include "desktop/headless/headless_services.hpp"
#include "framework/dispatcher.hpp"
#include "framework/endpoints.hpp"
#include "framework/line_reader.hpp"
#include "startup/startup.hpp"

namespace quindarex {

namespace {

// Every line the host prints goes through here, straight to the descriptor: a line is out as soon as it is
// written, without a copy into a stdio buffer and its flush.
class LineWriter {
public:
    explicit LineWriter(int fd) : fd_(fd) {}
    // The line goes out with its line feed, whole, before another line starts; a reader that has gone away ends
    // the writing, as it would a buffered stream's.
    void line(std::string s) {
        s.push_back('\n');
        std::lock_guard lk(m_);
        std::string_view rest = s;
        while (!rest.empty()) {
            const ssize_t n = ::write(fd_, rest.data(), rest.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
    }

private:
    std::mutex m_;
    int fd_;
};

std::string error_line(const std::string& id_json, const std::string& text) {
    json::Writer w;
    w.begin_object().key("id").raw(id_json).key("err").string(text).end_object();
    return w.take();
}

// {"event":NAME,"payload":PAYLOAD}, with null for an empty payload: one string, sized for the whole line and
// its line feed before anything goes in, as events (price updates above all) come out far more often than
// anything else.
std::string event_line(std::string_view event, const std::string& payload) {
    const std::string_view body = payload.empty() ? std::string_view("null") : std::string_view(payload);
    std::string line;
    line.reserve(event.size() + body.size() + 32);
    line += "{\"event\":";
    json::append_escaped(line, event);
    line += ",\"payload\":";
    line += body;
    line += '}';
    return line;
}

struct WipeStringsOnExit {
    json::Value& value;
    ~WipeStringsOnExit() { value.wipe_strings(); }
};

}  // namespace

int run_headless(std::FILE* in, std::FILE* out) {
    auto endpoints = load_endpoint_overrides();
    if (!endpoints.ok()) {
        std::fprintf(stderr, "%s\n", endpoints.error().c_str());
        return 2;
    }
    // The writer is the host's only output: nothing goes to `out` through stdio.
    LineWriter writer(fileno(out));
    Prepared prepared = prepare_settings();
    auto state = make_shared_state(std::move(prepared.config));
    Runtime runtime;

    platform::HeadlessServices services(
        [&writer](std::string_view event, const std::string& payload) { writer.line(event_line(event, payload)); });
    PlatformServices platform = services.services();

    (void)build_context_on_thread();
    CommandContext context{state, &platform, runtime.executor(),
                           std::make_shared<const EndpointOverrides>(std::move(endpoints).value())};
    context.stream_executor = runtime.serial_executor();
    Dispatcher dispatcher(std::move(context), build_command_table());
    if (auto setup = run_setup(platform, runtime.executor(), prepared.tray_flag); !setup.ok()) {
        std::fprintf(stderr, "setup failed: %s\n", setup.error().c_str());
        return 1;
    }

    std::mutex m;
    std::condition_variable cv;
    std::size_t in_flight = 0;

    // Read past stdio: its buffer would keep the last request line, passphrase included, until exit.
    LineReader reader(fileno(in));
    std::string line;
    while (reader.next(line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        auto req = json::parse(line);
        // The request text may carry a passphrase; only the parsed copy goes on.
        wipe(line.data(), line.size());
        if (!req.ok()) {
            writer.line(error_line("null", "Invalid request: " + req.error()));
            continue;
        }
        // Every way out of this request, refused ones included, leaves no string of it behind.
        WipeStringsOnExit wipe_request{*req};
        if (!req->is_object()) {
            writer.line(error_line("null", "Invalid request: expected an object"));
            continue;
        }
        const json::Value* id = req->find("id");
        std::string id_json = id ? json::dump(*id) : "null";
        const json::Value* cmd = req->find("cmd");
        if (!cmd || !cmd->is_string()) {
            writer.line(error_line(id_json, "Invalid request: missing \"cmd\""));
            continue;
        }
        const json::Value* args = req->find("args");
        CommandCall call{cmd->as_string(), args && !args->is_null() ? *args : json::Value::object()};
        if (!call.args.is_object()) {
            call.args.wipe_strings();
            writer.line(error_line(id_json, "Invalid request: \"args\" must be an object"));
            continue;
        }
        {
            std::lock_guard lk(m);
            ++in_flight;
        }
        std::string name = call.name;
        bool taken = dispatcher.dispatch(std::move(call), [&, id_json](CommandAnswer a) {
            if (a.ok()) {
                json::Writer w;
                w.begin_object().key("id").raw(id_json).key("ok").raw(a.value()).end_object();
                writer.line(w.take());
            } else {
                writer.line(error_line(id_json, a.error()));
            }
            std::lock_guard lk(m);
            --in_flight;
            cv.notify_all();
        });
        if (!taken) {
            writer.line(error_line(id_json, command_not_found(name)));
            std::lock_guard lk(m);
            --in_flight;
        }
    }
    std::unique_lock lk(m);
    cv.wait(lk, [&] { return in_flight == 0; });
    lk.unlock();
    // A stream still running would keep the runtime busy until its stop gives up waiting: end it first.
    std::promise<void> stream_stopped;
    if (dispatcher.dispatch(CommandCall{"disconnect_stream", json::Value::object()},
                            [&stream_stopped](CommandAnswer) { stream_stopped.set_value(); })) {
        stream_stopped.get_future().wait();
    }
    runtime.stop();
    return 0;
}

}  // namespace quindarex
