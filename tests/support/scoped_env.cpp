/*
 * Copies the variable's earlier value before overwriting it, since setenv may invalidate getenv's
 * pointer; an empty old_ means it was unset.
 */
#include "tests/support/scoped_env.hpp"

#include <cstdlib>

namespace quindarex::test {

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* v = std::getenv(name_.c_str())) old_ = v;
    setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (old_) {
        setenv(name_.c_str(), old_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

}  // namespace quindarex::test
