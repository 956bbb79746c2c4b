#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/json/plain_bytes.hpp"

namespace quindarex::json {

// A cursor over a JSON text for readers of the plain form a peer writes (strings without escapes or
// multi-byte characters, integers without fraction or exponent). Each step answers false where the text is
// not in that form; such a reader then leaves the text to the general parser, which judges it and words
// every failure.
class PlainText {
public:
    explicit PlainText(std::string_view t) : t_(t) {}

    void skip_ws() {
        while (i_ < t_.size()) {
            const char c = t_[i_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            ++i_;
        }
    }
    bool at_end() const { return i_ == t_.size(); }
    bool peek(char c) const { return i_ < t_.size() && t_[i_] == c; }
    bool take(char c) {
        if (!peek(c)) return false;
        ++i_;
        return true;
    }
    bool word(std::string_view w) {
        if (t_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }

    // A string of printable ASCII without escapes; anything else is not the plain form.
    bool plain_string(std::string_view& out) {
        if (!take('"')) return false;
        const char* const begin = t_.data() + i_;
        const char* const end = t_.data() + t_.size();
        const char* const p = json::plain_run(begin, end, true);
        if (p == end || *p != '"') return false;
        out = std::string_view(begin, static_cast<std::size_t>(p - begin));
        i_ = static_cast<std::size_t>(p - t_.data()) + 1;
        return true;
    }

    // Decimal digits without a leading zero (but "0") that fit 64 bits; what follows is the caller's to check,
    // so a fraction or an exponent fails there.
    bool digits(std::uint64_t& v) {
        const std::size_t start = i_;
        std::uint64_t x = 0;
        while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') {
            const auto d = static_cast<std::uint64_t>(t_[i_] - '0');
            if (x > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return false;
            x = x * 10 + d;
            ++i_;
        }
        if (i_ == start || (t_[start] == '0' && i_ - start > 1)) return false;
        v = x;
        return true;
    }

private:
    std::string_view t_;
    std::size_t i_ = 0;
};

}  // namespace quindarex::json
