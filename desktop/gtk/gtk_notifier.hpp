#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "desktop/gtk/notify_library.hpp"
#include "platform/notifier.hpp"

namespace quindarex::desktop::gtk {

// Desktop notifications through libnotify and the session's notification service.
class GtkNotifier : public platform::Notifier {
public:
    explicit GtkNotifier(std::string app_name = "Quindarex");
    ~GtkNotifier() override;

    bool has_native() override;
    void request_authorization(std::function<void(Result<bool>)> done) override;
    void post(platform::NativeNotification n, std::function<void(Result<void>)> done) override;
    void authorization_status(std::function<void(int)> done) override;
    std::optional<std::filesystem::path> resource_dir() override;

private:
    // Runs f on a thread of its own; the notifier outlives every such thread.
    void detach(std::function<void()> f);
    // The notification library, opened and started at the first use; none when it could not be (load_error_ says
    // why).
    const NotifyLibrary* library();

    std::string app_name_;
    std::once_flag started_;
    // Read without the once flag by the destructor, which may run on a thread that never started the library.
    std::atomic<const NotifyLibrary*> lib_{nullptr};
    std::string load_error_;
    std::mutex post_m_;
    std::mutex flight_m_;
    std::condition_variable flight_cv_;
    int in_flight_ = 0;
};

}  // namespace quindarex::desktop::gtk
