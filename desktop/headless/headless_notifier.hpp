#pragma once

#include <mutex>
#include <set>

#include "platform/notifier.hpp"

namespace quindarex::platform {

// A notification service without a desktop: it answers as scripted and records every call.
// Helper programs are recorded, never started.
class HeadlessNotifier : public Notifier {
public:
    bool has_native() override;
    void request_authorization(std::function<void(Result<bool>)> done) override;
    void post(NativeNotification n, std::function<void(Result<void>)> done) override;
    void authorization_status(std::function<void(int)> done) override;
    std::optional<std::filesystem::path> resource_dir() override;
    std::optional<std::filesystem::path> executable_dir() override;
    Result<void> spawn(const std::vector<std::string>& argv) override;
    void log(std::string_view line) override;

    // Scripting.
    void set_native(bool native);
    // The answer to a permission request; none: the service never answers.
    void set_authorization_answer(std::optional<Result<bool>> answer);
    // The status code; none: the service never answers.
    void set_status(std::optional<int> code);
    void set_post_error(std::optional<std::string> text);
    void set_resource_dir(std::optional<std::filesystem::path> dir);
    void set_executable_dir(std::optional<std::filesystem::path> dir);
    // Starting this program fails as if it were not installed.
    void set_missing_program(const std::string& name);

    // Records.
    std::vector<NativeNotification> posted() const;
    // Every attempted start, in order, including those that failed.
    std::vector<std::vector<std::string>> spawned() const;
    std::vector<std::string> log_lines() const;
    int authorization_requests() const;

private:
    mutable std::mutex m_;
    bool native_ = false;
    std::optional<Result<bool>> auth_answer_{Result<bool>(true)};
    std::optional<int> status_{2};
    std::optional<std::string> post_error_;
    std::optional<std::filesystem::path> resource_dir_;
    std::optional<std::optional<std::filesystem::path>> exe_dir_;
    std::set<std::string> missing_;
    std::vector<NativeNotification> posted_;
    std::vector<std::vector<std::string>> spawned_;
    std::vector<std::string> log_;
    int auth_requests_ = 0;
};

}  // namespace quindarex::platform
