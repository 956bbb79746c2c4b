#pragma once

#include <string>

#include "core/result.hpp"

namespace quindarex {

// A shared library opened at run time, for one whose loading would otherwise come before main() on every start.
// Never closed: what it sets up (GObject types, its own global state) serves the process up to its exit.
class SharedLibrary {
public:
    // The library by its soname; an error says why it could not be loaded.
    static Result<SharedLibrary> open(const char* soname);

    // Points `into` at the named entry point; the first name that is not there is kept for complete().
    template <class F>
    void resolve(const char* name, F& into) {
        into = reinterpret_cast<F>(symbol(name));
        if (!into && missing_.empty()) missing_ = name;
    }
    // An error naming the first entry point resolve() did not find.
    Result<void> complete() const;

private:
    SharedLibrary(void* handle, std::string soname) : handle_(handle), soname_(std::move(soname)) {}
    void* symbol(const char* name) const;

    void* handle_ = nullptr;
    std::string soname_;
    std::string missing_;
};

// The entry points that `Open` finds in its library, looked up by the first caller: every later call answers the
// same, the error that names what could not be loaded included.
template <class Entries, Result<Entries> (*Open)()>
Result<const Entries*> opened_once() {
    static const Result<Entries> loaded = Open();
    if (!loaded.ok()) return err(loaded.error());
    return &*loaded;
}

}  // namespace quindarex
