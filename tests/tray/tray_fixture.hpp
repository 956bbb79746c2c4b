#pragma once

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/json/parse.hpp"
#include "core/runtime/runtime.hpp"
#include "desktop/headless/headless_services.hpp"
#include "framework/dispatcher.hpp"
#include "startup/startup.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex::test {

using Event = std::pair<std::string, std::string>;

// The whole command table over the headless platform, whose tray and app menu record what they are asked.
class TrayTest : public ::testing::Test {
protected:
    TrayTest()
        : services_([this](std::string_view e, const std::string& p) {
              std::lock_guard lk(m_);
              events_.emplace_back(std::string(e), p);
          }),
          platform_(services_.services()),
          dispatcher_(CommandContext{make_shared_state(AppConfig{}), &platform_, rt_.executor()},
                      build_command_table()) {}

    void setup(bool tray_flag) { ASSERT_TRUE(run_setup(platform_, rt_.executor(), tray_flag).ok()); }

    std::future<CommandAnswer> start(const std::string& name, const std::string& args_json) {
        auto p = std::make_shared<std::promise<CommandAnswer>>();
        auto f = p->get_future();
        EXPECT_TRUE(dispatcher_.dispatch(CommandCall{name, json::parse(args_json).value()},
                                         [p](CommandAnswer a) { p->set_value(std::move(a)); }));
        return f;
    }
    CommandAnswer call(const std::string& name, const std::string& args_json) { return start(name, args_json).get(); }

    std::vector<Event> events() {
        std::lock_guard lk(m_);
        return events_;
    }

    platform::HeadlessTray& tray() { return services_.tray(); }
    platform::HeadlessWindow& window() { return services_.app().main_window(); }

    test::TempHome home_;
    std::mutex m_;
    std::vector<Event> events_;
    platform::HeadlessServices services_;
    PlatformServices platform_;
    // After the services, so that it stops first: the setup leaves the notifier to a task on its threads.
    Runtime rt_{4};
    Dispatcher dispatcher_;
};

}  // namespace quindarex::test
