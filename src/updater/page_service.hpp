#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "updater/updater.hpp"

namespace quindarex::updater {

// The updater's operations as the page calls them. `check` answers null or the offer
// {"rid", "currentVersion", "version", "date", "body"}; `download_and_install` {"rid"} installs that offer.
// Answers are JSON texts or error texts, delivered on a runtime thread.
class PageService {
public:
    using Reply = std::function<void(Result<std::string>)>;

    PageService(Updater& updater, Executor executor) : updater_(updater), executor_(std::move(executor)) {}

    // `name` is the command after "plugin:updater|".
    void call(const std::string& name, const json::Value& args, Reply reply);

private:
    void check(Reply reply);
    void download_and_install(const json::Value& args, Reply reply);

    Updater& updater_;
    Executor executor_;
    std::mutex m_;
    std::uint64_t next_rid_ = 1;
    std::map<std::uint64_t, Manifest> offers_;
};

}  // namespace quindarex::updater
