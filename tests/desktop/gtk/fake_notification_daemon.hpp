#pragma once

#include <gio/gio.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quindarex::test {

// A notification service on the session bus, on a thread of its own, that records what it is asked to show.
class FakeNotificationDaemon {
public:
    struct Shown {
        std::string app_name;
        std::string summary;
        std::string body;
        std::map<std::string, std::string> string_hints;
    };

    explicit FakeNotificationDaemon(std::vector<std::string> capabilities = {"body", "sound"});
    ~FakeNotificationDaemon();
    bool running() const { return owned_; }
    // Waits until `count` notifications arrived or the timeout passes; answers what arrived.
    std::vector<Shown> wait_for(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* params, GDBusMethodInvocation* invocation, gpointer self);

    std::thread thread_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* bus_ = nullptr;
    guint registration_ = 0;
    bool owned_ = false;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<Shown> shown_;
    std::uint32_t next_id_ = 1;
    std::vector<std::string> capabilities_;
};

}  // namespace quindarex::test
