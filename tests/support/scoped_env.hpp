#pragma once

#include <optional>
#include <string>

namespace quindarex::test {

// Sets one variable of this process's environment for the object's lifetime, then restores it (or unsets it when
// it was not set), so that code reading it and the programs the test starts see the value.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace quindarex::test
