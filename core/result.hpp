/*
 * Carries success or failure as a return value and provides macros that hand a failure up to the
 * caller. Check ok() before reading: on a Result with a value type, value() or error() for the
 * side not held throws std::bad_variant_access, while error() on a successful Result<void> is just
 * empty text.
 */
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace quindarex {

// An error is the system's English text; a cause is appended by the caller ("Decode tx: {cause}").
struct Error {
    std::string text;
};

inline Error err(std::string text) { return Error{std::move(text)}; }

// Errors are values: every fallible operation answers a Result instead of throwing.
template <class T>
class [[nodiscard]] Result {
public:
    // Both constructors are implicit, so a function can return a plain value or err(...) directly.
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error e) : v_(std::in_place_index<1>, std::move(e)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    // The reference points into this Result, so for a temporary move it into an object rather than
    // binding a reference.
    T&& value() && { return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const std::string& error() const { return std::get<1>(v_).text; }
    Error take_error() && { return std::get<1>(std::move(v_)); }

private:
    std::variant<T, Error> v_;
};

// A variant cannot hold void, so a flag stands in for the index.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error e) : ok_(false), e_(std::move(e)) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& error() const { return e_.text; }
    Error take_error() && { return std::move(e_); }

private:
    bool ok_ = true;
    Error e_;
};

inline Result<void> ok() { return {}; }

}  // namespace quindarex

// The extra level lets __LINE__ expand before ## pastes it; pasted directly, the name would
// contain the word __LINE__ itself.
#define QX_CONCAT_INNER(a, b) a##b
#define QX_CONCAT(a, b) QX_CONCAT_INNER(a, b)

// Propagates a failed Result out of a plain function; binds the value otherwise.
#define QX_TRY(decl, expr) QX_TRY_IMPL(QX_CONCAT(qx_try_, __LINE__), decl, expr, return )
// The same inside a coroutine.
#define QX_CO_TRY(decl, expr) QX_TRY_IMPL(QX_CONCAT(qx_try_, __LINE__), decl, expr, co_return )
// Expands to several statements so that decl stays visible afterwards; it therefore cannot be the
// body of an if without braces. expr is evaluated once, and the Error converts to the enclosing
// function's Result whatever its value type. A comma outside parentheses in an argument would
// split it.
#define QX_TRY_IMPL(tmp, decl, expr, ret)           \
    auto tmp = (expr);                              \
    if (!tmp.ok()) ret std::move(tmp).take_error(); \
    decl = std::move(tmp).value()

// The do block makes this one statement and gives the fixed temporary name its own scope, so
// repeated uses do not clash.
#define QX_TRY_VOID(expr)                                                    \
    do {                                                                     \
        auto qx_try_void_ = (expr);                                          \
        if (!qx_try_void_.ok()) return std::move(qx_try_void_).take_error(); \
    } while (0)
// A coroutine may not use plain return, hence the separate form.
#define QX_CO_TRY_VOID(expr)                                                    \
    do {                                                                        \
        auto qx_try_void_ = (expr);                                             \
        if (!qx_try_void_.ok()) co_return std::move(qx_try_void_).take_error(); \
    } while (0)
