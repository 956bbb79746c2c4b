/*
 * Turns JSON text into a Value tree by recursive descent, with one cursor moving forward over the
 * text. Values are dispatched on their first byte, and arrays and objects call back into the same
 * dispatcher for their children. A failure travels up as false, with the message stored in the
 * parser and the cursor left at the place to report; line and column are derived from it at the
 * end. An optional observer is shown the outermost container's contents as they are read and can
 * stop the parse with a message of its own.
 */
#include "core/json/parse.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/json/plain_bytes.hpp"

namespace quindarex::json {

namespace {

// The decimal exponent of the leading significant digit of a JSON number text ("0.05" is -2, "123e4" is 6),
// or 0 when every digit is zero.
long long leading_exponent(std::string_view lex) {
    if (!lex.empty() && lex.front() == '-') lex.remove_prefix(1);
    auto e = lex.find_first_of("eE");
    long long exp = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = lex.substr(e + 1);
        bool neg = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
        // Exponents beyond this are out of range either way; saturate instead of overflowing.
        long long v = 0;
        // With v held at 1'000'000'000 or less, the next v * 10 + 9 stays far inside a long long,
        // however many digits follow.
        for (char c : digits) v = std::min<long long>(v * 10 + (c - '0'), 1'000'000'000);
        exp = neg ? -v : v;
        lex = lex.substr(0, e);
    }
    auto dot = lex.find('.');
    std::string_view int_part = lex.substr(0, dot);
    std::string_view frac = dot == std::string_view::npos ? std::string_view{} : lex.substr(dot + 1);
    auto first = int_part.find_first_not_of('0');
    // For "123e4", three integer digits from the first nonzero one give 4 + 3 - 1 = 6.
    if (first != std::string_view::npos) return exp + static_cast<long long>(int_part.size() - first) - 1;
    auto lead = frac.find_first_not_of('0');
    if (lead == std::string_view::npos) return 0;
    // Each zero after the point lowers the exponent by one more: "0.05" has one, giving 0 - 1 - 1
    // = -2.
    return exp - static_cast<long long>(lead) - 1;
}

}  // namespace

// Locale-independent: the settings, the bridge's arguments and the stream's prices must read the same
// under a decimal-comma locale as under "C". Underflow reads as zero; overflow is out of range.
std::optional<double> decimal_to_double(std::string_view lex) {
    double d = 0;
    auto r = std::from_chars(lex.data(), lex.data() + lex.size(), d);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars uses the same code for too large and too small, so the size of the text's
        // leading digit decides: "1e999" gives 999 and is refused, "1e-999" gives -999 and reads
        // as zero with its sign kept.
        if (leading_exponent(lex) >= 0) return std::nullopt;
        return lex.starts_with('-') ? -0.0 : 0.0;
    }
    // from_chars stops at the first character that does not fit, so "1.5x" would pass as 1.5
    // without the end check. It also reads "inf" as a number, which the last test refuses.
    if (r.ec != std::errc() || r.ptr != lex.data() + lex.size() || std::isinf(d)) return std::nullopt;
    return d;
}

Position position_at(std::string_view text, std::size_t offset) {
    const std::string_view read = text.substr(0, offset);
    Position p;
    p.line = 1 + static_cast<std::uint32_t>(std::count(read.begin(), read.end(), '\n'));
    const auto last_newline = read.rfind('\n');
    p.column = static_cast<std::uint32_t>(last_newline == std::string_view::npos ? read.size()
                                                                                 : read.size() - last_newline - 1);
    return p;
}

std::string SyntaxError::text() const {
    return message + " at line " + std::to_string(position.line) + " column " + std::to_string(position.column);
}

namespace {

// Serves one text, as the cursor is not rewound. The parse methods share a contract: true means
// the cursor stands just past what was read, false means msg_ is set and the cursor must stay put,
// since run() reports its position.
class Parser {
public:
    Parser(std::string_view text, ParseOptions opts) : t_(text), opts_(opts) {}

    bool run(Value& out, SyntaxError& error) {
        if (!parse_value(out, 0)) {
            error = SyntaxError{msg_, pos()};
            return false;
        }
        skip_ws();
        if (i_ < t_.size()) {
            // The offending byte is stepped over so that the column counts it: "1 x" fails at
            // column 3. The same step comes before many of the failures below. By now `out` is
            // already filled, so the return value alone tells success.
            advance();
            error = SyntaxError{"trailing characters", pos()};
            return false;
        }
        return true;
    }

private:
    // Line and column are worked out from the offset only when they are reported: counting them on every
    // step costs the hot path for the rare failure.
    Position pos() const { return position_at(t_, i_); }

    void advance() {
        if (i_ < t_.size()) ++i_;
    }

    bool fail(const char* m) {
        msg_ = m;
        return false;
    }

    // Without an observer the parse goes on. An answer holding a message ends it, and that message
    // takes the place of a syntax error's.
    bool observe(const TopLevelStep& step) {
        if (!opts_.on_top_level) return true;
        auto verdict = opts_.on_top_level(step);
        if (!verdict) return true;
        msg_ = std::move(*verdict);
        return false;
    }

    void skip_ws() {
        while (i_ < t_.size()) {
            char c = t_[i_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                advance();
            } else {
                break;
            }
        }
    }

    // `depth` is the number of containers around the value, 0 for the outermost. Blanks before the
    // value are skipped here; those after it are left to the caller, which has to look for a comma
    // or a closing bracket anyway.
    bool parse_value(Value& out, unsigned depth) {
        skip_ws();
        if (i_ >= t_.size()) return fail("EOF while parsing a value");
        char c = t_[i_];
        bool okv = false;
        switch (c) {
            case 'n':
                okv = literal("null");
                if (okv) out = Value::null();
                break;
            case 't':
                okv = literal("true");
                if (okv) out = Value::boolean(true);
                break;
            case 'f':
                okv = literal("false");
                if (okv) out = Value::boolean(false);
                break;
            case '"': {
                std::string s;
                okv = parse_string(s);
                if (okv) out = Value::string(std::move(s));
                break;
            }
            case '[':
                okv = parse_array(out, depth + 1);
                break;
            case '{':
                okv = parse_object(out, depth + 1);
                break;
            default:
                if (c == '-' || (c >= '0' && c <= '9')) {
                    okv = parse_number(out);
                } else {
                    advance();
                    return fail("expected value");
                }
        }
        // Only the outermost value's end is asked for (the message decoder reports it).
        if (okv && depth == 0) out.set_end_offset(i_);
        return okv;
    }

    bool literal(std::string_view word) {
        for (char w : word) {
            // Text that ends inside a word, such as "tru", is reported as cut short, not as a
            // wrong word.
            if (i_ >= t_.size()) return fail("EOF while parsing a value");
            if (t_[i_] != w) {
                advance();
                return fail("expected ident");
            }
            advance();
        }
        return true;
    }

    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // The JSON grammar is checked by hand before any conversion, because from_chars would also
    // take forms that JSON forbids, such as "01" or "1.". The cursor must stand on a minus sign or
    // a digit.
    bool parse_number(Value& out) {
        std::size_t start = i_;
        bool negative = false;
        if (t_[i_] == '-') {
            negative = true;
            advance();
        }
        if (i_ >= t_.size()) return fail("EOF while parsing a value");
        if (!is_digit(t_[i_])) {
            advance();
            return fail("invalid number");
        }
        if (t_[i_] == '0') {
            advance();
            // A leading zero must be the whole integer part: "0.5" and "0e1" go on, "01" is
            // refused.
            if (i_ < t_.size() && is_digit(t_[i_])) {
                advance();
                return fail("invalid number");
            }
        } else {
            while (i_ < t_.size() && is_digit(t_[i_])) advance();
        }
        bool is_float = false;
        if (i_ < t_.size() && t_[i_] == '.') {
            is_float = true;
            advance();
            if (i_ >= t_.size()) return fail("EOF while parsing a value");
            if (!is_digit(t_[i_])) {
                advance();
                return fail("invalid number");
            }
            while (i_ < t_.size() && is_digit(t_[i_])) advance();
        }
        if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
            is_float = true;
            advance();
            if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) advance();
            if (i_ >= t_.size()) return fail("EOF while parsing a value");
            if (!is_digit(t_[i_])) {
                advance();
                return fail("invalid number");
            }
            while (i_ < t_.size() && is_digit(t_[i_])) advance();
        }
        std::string_view lex = t_.substr(start, i_ - start);
        // Whole numbers stay exact where 64 bits allow: negative ones are read as signed, the rest
        // as unsigned, so 18446744073709551615 is kept as it is and the next number up falls
        // through to floating point.
        if (!is_float) {
            if (negative) {
                std::int64_t v = 0;
                auto r = std::from_chars(lex.data(), lex.data() + lex.size(), v);
                if (r.ec == std::errc() && r.ptr == lex.data() + lex.size()) {
                    out = Value::integer(v);
                    return true;
                }
            } else {
                std::uint64_t v = 0;
                auto r = std::from_chars(lex.data(), lex.data() + lex.size(), v);
                if (r.ec == std::errc() && r.ptr == lex.data() + lex.size()) {
                    out = Value::uinteger(v);
                    return true;
                }
            }
            // Beyond 64 bits: the reader keeps it as a floating-point number.
        }
        auto d = decimal_to_double(lex);
        // "1e400" is refused here, while "1e-400" has already become zero.
        if (!d) return fail("number out of range");
        out = Value::floating(*d);
        return true;
    }

    // Appends one code point in the shortest form, the lead byte carrying the top bits and each
    // further byte six more: 0x20AC becomes E2 82 AC. Surrogates are not checked for, so the
    // caller must have paired or refused them.
    static void put_utf8(std::string& s, std::uint32_t cp) {
        if (cp < 0x80) {
            s.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            s.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    // Reads four hex digits in either case, the most significant first. The cursor has passed a
    // wrong digit by the time it is refused.
    bool hex4(std::uint32_t& v) {
        v = 0;
        for (int k = 0; k < 4; ++k) {
            if (i_ >= t_.size()) return fail("EOF while parsing a string");
            char c = t_[i_];
            advance();
            v <<= 4;
            if (c >= '0' && c <= '9') {
                v |= static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                v |= static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                v |= static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                return fail("invalid escape");
            }
        }
        return true;
    }

    // Steps over one UTF-8 encoded character; refuses malformed sequences (the reader stays before them).
    bool utf8_char() {
        // The caller must have checked that a byte is left at the cursor.
        auto b0 = static_cast<unsigned char>(t_[i_]);
        int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i_ + static_cast<std::size_t>(len) > t_.size()) return fail("invalid unicode code point");
        std::uint32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
        for (int k = 1; k < len; ++k) {
            auto b = static_cast<unsigned char>(t_[i_ + static_cast<std::size_t>(k)]);
            if ((b >> 6) != 0x2) return fail("invalid unicode code point");
            cp = (cp << 6) | (b & 0x3F);
        }
        // Indexed by length: the smallest code point that needs that many bytes. C0 80 decodes to
        // 0, below 0x80, and is refused as overlong.
        static constexpr std::uint32_t min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < min_for_len[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return fail("invalid unicode code point");
        }
        i_ += static_cast<std::size_t>(len);
        return true;
    }

    // The offset of the first byte at or after `from` that is not plain string content.
    std::size_t plain_run_end(std::size_t from) const {
        const char* const begin = t_.data();
        return static_cast<std::size_t>(plain_run(begin + from, begin + t_.size(), true) - begin);
    }

    // Plain runs between escapes are checked in place and copied in one piece each.
    bool parse_string(std::string& s) {
        // Room for the whole string up front, and never the in-object buffer of a short string: growing or moving
        // the text later would leave copies of it (a passphrase, say) behind in freed memory.
        std::size_t end = plain_run_end(i_ + 1);
        if (end < t_.size() && t_[end] == '"') {
            // Plain text up to the closing quote (nearly every string): one scan and one copy.
            s.reserve(std::max<std::size_t>(end - i_, 16));
            s.append(t_.data() + i_ + 1, end - i_ - 1);
            i_ = end + 1;
            return true;
        }
        while (true) {
            end = plain_run_end(end);
            if (end >= t_.size() || t_[end] == '"') break;
            end += t_[end] == '\\' ? 2 : 1;
        }
        s.reserve(std::max<std::size_t>(end - i_, 16));
        advance();  // opening quote
        // `run` is the start of the stretch that is checked but not yet copied; it is flushed at
        // the closing quote and at each backslash.
        std::size_t run = i_;
        while (true) {
            i_ = plain_run_end(i_);
            if (i_ >= t_.size()) return fail("EOF while parsing a string");
            char c = t_[i_];
            if (c == '"') {
                s.append(t_.data() + run, i_ - run);
                advance();
                return true;
            }
            // JSON allows control characters in a string only as escapes, so a raw newline or tab
            // fails here.
            if (static_cast<unsigned char>(c) < 0x20) {
                advance();
                return fail("control character (\\u0000-\\u001F) found while parsing a string");
            }
            if (c != '\\') {
                // The character is checked but not copied: `run` stays behind it, and it goes out
                // with the rest of its stretch.
                if (!utf8_char()) return false;
                continue;
            }
            // The text before the backslash has to go out first, or the decoded character would
            // land ahead of it.
            s.append(t_.data() + run, i_ - run);
            advance();
            if (i_ >= t_.size()) return fail("EOF while parsing a string");
            char e = t_[i_];
            advance();
            switch (e) {
                case '"':
                    s.push_back('"');
                    break;
                case '\\':
                    s.push_back('\\');
                    break;
                case '/':
                    s.push_back('/');
                    break;
                case 'b':
                    s.push_back('\b');
                    break;
                case 'f':
                    s.push_back('\f');
                    break;
                case 'n':
                    s.push_back('\n');
                    break;
                case 'r':
                    s.push_back('\r');
                    break;
                case 't':
                    s.push_back('\t');
                    break;
                case 'u': {
                    std::uint32_t cp = 0;
                    if (!hex4(cp)) return false;
                    // A low surrogate is valid only as the second half of a pair, which is
                    // consumed below, so one met here has no partner.
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone leading surrogate in hex escape");
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (i_ + 1 >= t_.size() || t_[i_] != '\\' || t_[i_ + 1] != 'u') {
                            if (i_ >= t_.size()) return fail("EOF while parsing a string");
                            return fail("unexpected end of hex escape");
                        }
                        advance();
                        advance();
                        std::uint32_t lo = 0;
                        if (!hex4(lo)) return false;
                        if (lo < 0xDC00 || lo > 0xDFFF) return fail("lone leading surrogate in hex escape");
                        // Each half carries ten bits above 0x10000: D83D and DE00 give 0x10000 +
                        // 0xF400 + 0x200 = 0x1F600.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    }
                    put_utf8(s, cp);
                    break;
                }
                default:
                    return fail("invalid escape");
            }
            // The next stretch begins after the escape, whose raw bytes must not be copied.
            run = i_;
        }
    }

    bool parse_array(Value& out, unsigned depth) {
        // The outermost container has depth 1, so a limit of 3 admits two levels and refuses the
        // third. This bounds the recursion, and with it the stack that deeply nested input can
        // use.
        if (depth >= opts_.max_depth) {
            advance();
            return fail("recursion limit exceeded");
        }
        advance();  // [
        std::vector<Value> items;
        skip_ws();
        if (i_ >= t_.size()) return fail("EOF while parsing a list");
        if (t_[i_] == ']') {
            advance();
            out = Value::array(std::move(items));
            return true;
        }
        while (true) {
            Value item;
            if (!parse_value(item, depth)) return false;
            // Of an outermost array the observer sees just the first element, before it is stored;
            // the pointer is to a local that is moved from on the next line.
            if (depth == 1 && items.empty() && !observe(TopLevelStep{true, {}, &item})) return false;
            items.push_back(std::move(item));
            skip_ws();
            if (i_ >= t_.size()) return fail("EOF while parsing a list");
            char c = t_[i_];
            advance();
            if (c == ']') break;
            if (c != ',') return fail("expected `,` or `]`");
            skip_ws();
            if (i_ < t_.size() && t_[i_] == ']') {
                advance();
                return fail("trailing comma");
            }
        }
        out = Value::array(std::move(items));
        return true;
    }

    bool parse_object(Value& out, unsigned depth) {
        if (depth >= opts_.max_depth) {
            advance();
            return fail("recursion limit exceeded");
        }
        advance();  // {
        std::vector<Value::Member> members;
        skip_ws();
        if (i_ >= t_.size()) return fail("EOF while parsing an object");
        if (t_[i_] == '}') {
            advance();
            out = Value::object(std::move(members));
            return true;
        }
        while (true) {
            skip_ws();
            if (i_ >= t_.size()) return fail("EOF while parsing an object");
            if (t_[i_] != '"') {
                advance();
                // The byte just passed decides the message. An empty object has returned above, so
                // a closing brace here can only follow a comma.
                return fail(t_[i_ - 1] == '}' ? "trailing comma" : "key must be a string");
            }
            std::string key;
            if (!parse_string(key)) return false;
            // Each key of an outermost object is announced before its value is read, with a null
            // value pointer, so the observer can refuse it without the cost of parsing what
            // follows.
            if (depth == 1 && !observe(TopLevelStep{false, key, nullptr})) return false;
            skip_ws();
            if (i_ >= t_.size()) return fail("EOF while parsing an object");
            if (t_[i_] != ':') {
                advance();
                return fail("expected `:`");
            }
            advance();
            Value v;
            if (!parse_value(v, depth)) return false;
            // The second announcement carries the finished value. Both must come before the move
            // below, which empties `key` and `v`.
            if (depth == 1 && !observe(TopLevelStep{false, key, &v})) return false;
            // Members are appended in text order, and a repeated key is appended again: nothing is
            // merged or refused here.
            members.emplace_back(std::move(key), std::move(v));
            skip_ws();
            if (i_ >= t_.size()) return fail("EOF while parsing an object");
            char c = t_[i_];
            advance();
            if (c == '}') break;
            if (c != ',') return fail("expected `,` or `}`");
        }
        out = Value::object(std::move(members));
        return true;
    }

    // A view, not a copy: the text must outlive the parser.
    std::string_view t_;
    ParseOptions opts_;
    // Offset of the next unread byte, from 0 up to the text's size; after a failure it is also the
    // position reported.
    std::size_t i_ = 0;
    std::string msg_;
};

}  // namespace

// `error` is written only on failure. `out` may hold a value even then, when a complete value is
// followed by other text, so callers must go by the return value.
bool parse_detailed(std::string_view text, Value& out, SyntaxError& error, ParseOptions options) {
    Parser p(text, options);
    return p.run(out, error);
}

// The value is built in a local and handed over only on success; on failure the caller gets the
// message and position joined into one text.
Result<Value> parse(std::string_view text, ParseOptions options) {
    Value v;
    SyntaxError e;
    if (!parse_detailed(text, v, e, options)) return err(e.text());
    return v;
}

}  // namespace quindarex::json
