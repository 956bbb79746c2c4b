#pragma once

#include <utility>
#include <variant>

#include "sdk/tx/tx_submit_error.hpp"

namespace quindarex_sdk::tx {

// A value or the typed submission error, for callers that show the target and the cause.
template <class T>
class [[nodiscard]] SubmitResult {
public:
    SubmitResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    SubmitResult(TxSubmitError e) : v_(std::in_place_index<1>, std::move(e)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const TxSubmitError& error() const { return std::get<1>(v_); }

private:
    std::variant<T, TxSubmitError> v_;
};

}  // namespace quindarex_sdk::tx
