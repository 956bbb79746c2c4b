#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace quindarex::json {

// Puts a short text together straight in one string's storage: pieces of text copied in place and integers'
// digits written in place, without a length check and an append call per piece. For texts made very often
// whose usual size is known (the stream's price updates); the string grows should a text be longer after all.
class TextBuilder {
public:
    explicit TextBuilder(std::size_t expected) {
        out_.resize(expected);
        at_ = out_.data();
        end_ = at_ + out_.size();
    }

    // A literal: its length is known where it is written.
    template <std::size_t N>
    TextBuilder& text(const char (&s)[N]) {
        return text(std::string_view(s, N - 1));
    }
    TextBuilder& text(std::string_view s) {
        room(s.size());
        std::memcpy(at_, s.data(), s.size());
        at_ += s.size();
        return *this;
    }
    TextBuilder& ch(char c) {
        room(1);
        *at_++ = c;
        return *this;
    }
    // An integer's decimal digits, with its sign.
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) TextBuilder& decimal(T v) {
        room(kMaxDigits);
        at_ = std::to_chars(at_, end_, v).ptr;
        return *this;
    }

    std::string take() && {
        out_.resize(static_cast<std::size_t>(at_ - out_.data()));
        return std::move(out_);
    }

private:
    // Sign and digits of the widest integer.
    static constexpr std::size_t kMaxDigits = 20;

    void room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - at_) >= n) return;
        const auto used = static_cast<std::size_t>(at_ - out_.data());
        out_.resize(std::max(out_.size() * 2, used + n));
        at_ = out_.data() + used;
        end_ = out_.data() + out_.size();
    }

    std::string out_;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

}  // namespace quindarex::json
