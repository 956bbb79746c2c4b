/*
 * Pins down the exact texts and values of the JSON layer: parsing into an ordered value tree,
 * reading that tree into C++ types, and writing compact or indented text. Most tests walk a table
 * of inputs and compare whole output or error strings, so a changed word in a message fails here.
 * The later tests tie the two directions together: escaped text is parsed back, content-ordered
 * output is compared with the nlohmann form, and one record table both reads and writes a struct.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/json/parse.hpp"
#include "core/json/read.hpp"
#include "core/json/write.hpp"

namespace quindarex::json {
namespace {

// The rows mark where the layout changes: 0.00001 is still positional but 0.000001 becomes 1e-6,
// and 1e15 is written out but 1e16 gets an exponent. Whole numbers keep ".0", and
// 0.30000000000000004 needs all its digits because 0.3 is a different double.
TEST(FormatDouble, ShortestRoundTripWithSystemLayout) {
    struct Case {
        double in;
        const char* out;
    } cases[] = {
        {25.0, "25.0"},
        {0.1, "0.1"},
        {1.0, "1.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {2.5e-7, "2.5e-7"},
        {1e-7, "1e-7"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {123456.789, "123456.789"},
        {-5.5, "-5.5"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {0.30000000000000004, "0.30000000000000004"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_double(c.in), c.out) << c.in;
    // JSON has no literal for NaN or infinity, so both come out as null, which still leaves the
    // text valid.
    EXPECT_EQ(format_double(std::numeric_limits<double>::quiet_NaN()), "null");
    EXPECT_EQ(format_double(std::numeric_limits<double>::infinity()), "null");
}

TEST(Parse, KeepsOrderDuplicatesAndFullIntegers) {
    // The second number is 2^64 - 1, the largest that fits UInt; the last is one more and falls
    // back to Float instead of failing. Both "b" members stay, in the order given.
    auto v = parse(R"({"b":1,"a":18446744073709551615,"b":-9223372036854775808,"c":18446744073709551616})");
    ASSERT_TRUE(v.ok()) << v.error();
    const auto& m = v->members();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].first, "b");
    EXPECT_EQ(m[1].second.kind(), Value::Kind::UInt);
    EXPECT_EQ(m[1].second.as_uint(), 18446744073709551615ull);
    EXPECT_EQ(m[2].second.kind(), Value::Kind::Int);
    EXPECT_EQ(m[2].second.as_int(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(m[3].second.kind(), Value::Kind::Float);  // beyond 64 bits
}

TEST(Parse, StringEscapesAndUnicode) {
    // The raw literal passes the escapes to the parser untouched. The pair d83d, de00 joins into
    // one code point: 0x10000 + (0x3d << 10) + 0x200 = 0x1F600, four bytes in UTF-8.
    auto v = parse(R"("a\"b\\c\n\u00e9\ud83d\ude00/")");
    ASSERT_TRUE(v.ok()) << v.error();
    EXPECT_EQ(v->as_string(), "a\"b\\c\n\xc3\xa9\xf0\x9f\x98\x80/");
}

TEST(Parse, FailureTextsNameTheProblemAndPosition) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "EOF while parsing a value"},
        {"{", "EOF while parsing an object"},
        {"[1,2", "EOF while parsing a list"},
        {"\"abc", "EOF while parsing a string"},
        {"{} x", "trailing characters"},
        {"{}{}", "trailing characters"},
        {"x", "expected value"},
        {"tru", "EOF while parsing a value"},
        {"trux", "expected ident"},
        {"{\"a\" 1}", "expected `:`"},
        {"{\"a\":1 \"b\":2}", "expected `,` or `}`"},
        {"[1 2]", "expected `,` or `]`"},
        {"{1:2}", "key must be a string"},
        {"[1,]", "trailing comma"},
        {"01", "invalid number"},
        {"1e999", "number out of range"},
        {"\"\\x\"", "invalid escape"},
        {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string"},
        {"\"\xff\"", "invalid unicode code point"},
    };
    // parse_detailed gives the bare message, without a position. Input that stops too early is
    // told apart from input that is wrong: "tru" could still become a literal, "trux" could not.
    for (const auto& c : cases) {
        Value v;
        SyntaxError e;
        EXPECT_FALSE(parse_detailed(c.text, v, e)) << c.text;
        EXPECT_EQ(e.message, c.message) << c.text;
    }
    // parse puts the position after the message, counting lines and columns from 1. On the second
    // line two spaces, the quoted key, the colon and a space fill columns 1 to 7, so x stands at
    // 8.
    auto r = parse("{\n  \"a\": x}");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "expected value at line 2 column 8");
}

TEST(Parse, NestingLimit) {
    // 127 nested arrays are the deepest accepted here; one more is refused.
    std::string ok_text(127, '[');
    ok_text += std::string(127, ']');
    EXPECT_TRUE(parse(ok_text).ok());
    std::string deep(128, '[');
    deep += std::string(128, ']');
    Value v;
    SyntaxError e;
    EXPECT_FALSE(parse_detailed(deep, v, e));
    EXPECT_EQ(e.message, "recursion limit exceeded");
    // No stack exhaustion on hostile depth.
    EXPECT_FALSE(parse(std::string(100000, '[')).ok());
}

TEST(Writer, CompactAndPrettyLayouts) {
    // Both writers get the same calls, so the two expected texts can differ in whitespace alone.
    // Empty arrays and objects stay on one line even when indented.
    auto build = [](Writer& w) {
        w.begin_object();
        w.key("a").uinteger(1);
        w.key("list").begin_array().floating(0.5).string("x\"y").end_array();
        w.key("empty").begin_array().end_array();
        w.key("obj").begin_object().end_object();
        w.key("n").null();
        w.end_object();
    };
    Writer compact;
    build(compact);
    EXPECT_EQ(compact.str(), R"({"a":1,"list":[0.5,"x\"y"],"empty":[],"obj":{},"n":null})");
    Writer pretty(true);
    build(pretty);
    EXPECT_EQ(pretty.str(),
              "{\n  \"a\": 1,\n  \"list\": [\n    0.5,\n    \"x\\\"y\"\n  ],\n  \"empty\": [],\n  \"obj\": {},\n"
              "  \"n\": null\n}");
}

TEST(Read, SignedWidthsMapsAndObjectOnlyRecords) {
    struct Case {
        const char* text;
        const char* error;  // empty: accepted
    } i32_cases[] = {
        {"2147483647", ""},
        {"-2147483648", ""},
        {"2147483648", "invalid value: integer `2147483648`, expected i32"},
        {"-2147483649", "invalid value: integer `-2147483649`, expected i32"},
        {"1.5", "invalid type: floating point `1.5`, expected i32"},
    };
    for (const auto& c : i32_cases) {
        // The parsed value is a temporary that lives to the end of this statement, so nothing kept
        // from the read may point into it.
        auto r = read<std::int32_t>(*parse(c.text));
        EXPECT_EQ(r.ok() ? "" : r.error(), c.error) << c.text;
    }
    // 1e400 is beyond the largest double, about 1.8e308. rfind with start 0 tests for a prefix, as
    // the position follows the message.
    EXPECT_EQ(parse("1e400").error().rfind("number out of range", 0), 0u);

    // A repeated key replaces the earlier value; the map holds its keys in ascending order.
    auto counts = read<std::map<std::string, std::uint32_t>>(*parse(R"({"b":1,"a":2,"b":3})"));
    ASSERT_TRUE(counts.ok());
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ(*counts, (std::map<std::string, std::uint32_t>{{"a", 2}, {"b", 3}}));
    EXPECT_FALSE((read<std::map<std::string, std::uint32_t>>(*parse(R"({"a":-1})")).ok()));
    EXPECT_EQ((read<std::map<std::string, std::uint32_t>>(*parse("[]")).error()),
              "invalid type: sequence, expected a map");

    struct Pair {
        std::uint32_t a = 0;
        std::optional<std::string> b;
    };
    const std::vector<RecordField<Pair>> fields = {field("a", Presence::Required, &Pair::a),
                                                   field("b", Presence::Nullable, &Pair::b)};
    // An array gives the members by position, in the order of the table: 1 for a, "x" for b.
    // read_record takes that form, while read_object_record refuses the same value and names the
    // struct.
    auto from_array = parse(R"([1,"x"])");
    EXPECT_TRUE(read_record(*from_array, "Pair", fields, Pair{}).ok());
    EXPECT_EQ(read_object_record(*from_array, "Pair", fields, Pair{}).error(),
              "invalid type: sequence, expected struct Pair");
    // The keys come in another order than the table, and the null leaves the optional empty
    // instead of failing, because b is Nullable.
    auto from_object = read_object_record(*parse(R"({"b":null,"a":1})"), "Pair", fields, Pair{});
    ASSERT_TRUE(from_object.ok());
    EXPECT_FALSE(from_object->b.has_value());
}

TEST(Writer, NullableValuesByTheirType) {
    Writer w;
    // Null comes from two sources here: an empty optional, and infinity, which has no JSON form.
    // An optional that holds false still writes false, and 25 held as a double writes 25.0.
    w.begin_array();
    w.nullable(std::optional<std::int64_t>(-5)).nullable(std::optional<std::uint32_t>(7));
    w.nullable(std::optional<double>(25)).nullable(std::optional<double>(std::numeric_limits<double>::infinity()));
    w.nullable(std::optional<std::string>("t")).nullable(std::optional<bool>(false)).nullable(std::optional<int>());
    w.end_array();
    EXPECT_EQ(w.str(), R"([-5,7,25.0,null,"t",false,null])");
}

TEST(Writer, EscapesControlsInLowerCaseHexAndKeepsUtf8) {
    std::string out;
    // The length 9 counts bytes: seven control characters and the two bytes of one UTF-8
    // character, which must pass through unescaped.
    append_escaped(out, std::string("\x01\x1f\b\f\n\r\t\xc3\xa9", 9));
    EXPECT_EQ(out, "\"\\u0001\\u001f\\b\\f\\n\\r\\t\xc3\xa9\"");
}

// Texts are scanned sixteen bytes, then eight bytes, then one byte at a time: a text of any length comes out as
// it is, and with an escape at any offset, before or after a multi-byte character, comes out escaped; both read
// back the same.
TEST(Writer, EscapesAtEveryOffsetOfATextOfAnyLengthReadBack) {
    // The empty pair covers text without an escape. 0x1f is the last control character below the
    // space, so it guards the upper edge of the range that must be escaped.
    const std::pair<std::string, std::string> specials[] = {{"", ""},      {"\"", "\\\""},      {"\\", "\\\\"},
                                                            {"\n", "\\n"}, {"\x01", "\\u0001"}, {"\x1f", "\\u001f"}};
    // The two-byte character sits at offsets 10 and 11 of 21 bytes, so the longest text covers a
    // step of sixteen and a remainder, while shorter prefixes leave less than one such step.
    const std::string full = "abcdefghij\xc3\xa9klmnopqrs";
    for (const auto& [special, escaped] : specials) {
        for (std::size_t len = 0; len <= full.size(); ++len) {
            if (len == 11) continue;  // would cut the two-byte character
            const std::string plain = full.substr(0, len);
            for (std::size_t at = 0; at <= len; ++at) {
                if (at == 11) continue;  // inside the two-byte character
                std::string text = plain, expected = plain;
                // With the prefix abc, a quote and offset 1, the text is a"bc and the expected
                // body is a\"bc.
                text.insert(at, special);
                expected.insert(at, escaped);
                std::string out;
                append_escaped(out, text);
                EXPECT_EQ(out, "\"" + expected + "\"");
                auto back = parse(out);
                ASSERT_TRUE(back.ok()) << out;
                EXPECT_EQ(back->as_string(), text);
            }
        }
    }
}

TEST(Dump, SortedKeysWithSystemNumbers) {
    // nlohmann's default object keeps its keys sorted, which gives the order; the numbers follow
    // this layer's layout, so 1e-7 does not become 1e-07.
    auto j = nlohmann::json::parse(R"({"z":1e-7,"a":{"y":25.0,"b":[1,-2,18446744073709551615]}})");
    EXPECT_EQ(dump(j), R"({"a":{"b":[1,-2,18446744073709551615],"y":25.0},"z":1e-7})");
}

// The content form writes what the same value held by nlohmann writes: keys sorted by bytes at every depth, a
// repeated key by its last value, numbers of each kind as they came.
TEST(ByContent, WritesWhatTheSortedFormWrites) {
    // The rows stress ordering and repeats. By bytes the keys of the third row sort as "", "E",
    // "e" and then the accented one, whose first byte is 0xc3. In the second row only the array
    // given last for "k" survives.
    const char* texts[] = {
        R"({"z":1e-7,"a":{"y":25.0,"b":[1,-2,18446744073709551615]}})",
        R"({"k":1,"a":2,"k":{"x":3,"b":4},"k":[{"q":1,"p":2}]})",
        R"([{"b":1,"a":2},"t",null,true,{},[],{"\u00e9":1,"e":2,"E":3,"":4}])",
        R"({"d":{"d":1,"d":2},"c":-0.0,"b":9223372036854775807,"a":-9223372036854775808})",
        "5",
    };
    for (const char* text : texts) {
        auto v = parse(text);
        ASSERT_TRUE(v.ok()) << text;
        // The expected text comes from the nlohmann form rather than from a literal, so the two
        // ways of writing are held to each other.
        const std::string sorted = dump(to_nlohmann(*v));
        EXPECT_EQ(dump(by_content(*v)), sorted) << text;
        EXPECT_EQ(dump(by_content(*v), true), dump(to_nlohmann(*v), true)) << text;
        // Text that is already sorted must come out unchanged when it is read and written again.
        EXPECT_EQ(dump(by_content(*parse(sorted))), sorted) << text;
    }
}

TEST(ByContent, FindLastTakesTheMemberGivenLast) {
    auto v = parse(R"({"a":1,"b":2,"a":3})");
    ASSERT_TRUE(v.ok());
    ASSERT_NE(v->find_last("a"), nullptr);
    EXPECT_EQ(v->find_last("a")->as_uint(), 3u);
    EXPECT_EQ(v->find("a")->as_uint(), 1u);
    EXPECT_EQ(v->find_last("b")->as_uint(), 2u);
    EXPECT_EQ(v->find_last("c"), nullptr);
    // A lookup on a value that is no object answers null, like a missing key.
    EXPECT_EQ(Value::array().find_last("a"), nullptr);
}

TEST(Read, IntegersMustBeIntegralAndInRange) {
    // A fraction or an exponent makes a number floating point, so 1e3 is refused although its
    // value is whole, and the message shows it as 1000.0.
    struct Case {
        const char* text;
        const char* error;  // empty: accepted
    } cases[] = {
        {"70000", "invalid value: integer `70000`, expected u16"},
        {"65535", ""},
        {"-1", "invalid value: integer `-1`, expected u16"},
        {"1000000.0", "invalid type: floating point `1000000.0`, expected u16"},
        {"1e3", "invalid type: floating point `1000.0`, expected u16"},
        {"\"5\"", "invalid type: string \"5\", expected u16"},
        {"true", "invalid type: boolean `true`, expected u16"},
        {"null", "invalid type: null, expected u16"},
        {"[]", "invalid type: sequence, expected u16"},
        {"{}", "invalid type: map, expected u16"},
    };
    for (const auto& c : cases) {
        auto v = parse(c.text);
        ASSERT_TRUE(v.ok());
        auto r = read<std::uint16_t>(*v);
        // Tests for the empty string: its first character is the terminator.
        if (*c.error == 0) {
            EXPECT_TRUE(r.ok()) << c.text;
        } else {
            ASSERT_FALSE(r.ok()) << c.text;
            EXPECT_EQ(r.error(), c.error);
        }
    }
    // This is 2^63, one above the largest i64. It parses as an integer, so the error speaks of an
    // invalid value, not of an invalid type.
    auto big = parse("9223372036854775808");
    EXPECT_EQ(read<std::int64_t>(*big).error(), "invalid value: integer `9223372036854775808`, expected i64");
    // The other direction is allowed: integer text is accepted where a double is wanted.
    auto f = parse("25");
    EXPECT_EQ(read<double>(*f).value(), 25.0);
}

}  // namespace

namespace {

// Records of the test's own, with a member of each kind a table reads and writes.
struct Line {
    std::string text;
    std::optional<std::int64_t> count;
};

// A field marked Default in the table may be missing from the text; the member then stays as set
// up here, such as an empty list or map.
struct Sheet {
    std::uint32_t id = 0;
    std::optional<std::string> note;
    std::optional<double> ratio;
    std::vector<Line> lines;
    std::map<std::string, std::uint8_t> marks;
    bool done = false;
    std::string owner;
};

}  // namespace

// A specialization has to stand in a namespace that encloses the template's own, so the unnamed
// namespace is closed around it. It must also come before the first use that would instantiate
// Record for this type.
template <>
struct Record<Line> {
    static const RecordTable<Line>& table() {
        // Built once, on the first call; the returned reference stays valid afterwards.
        static const RecordTable<Line> t{
            "Line",
            RecordForm::ObjectOrArray,
            {field("text", Presence::Required, &Line::text), field("count", Presence::Nullable, &Line::count)}};
        return t;
    }
};

template <>
struct Record<Sheet> {
    static const RecordTable<Sheet>& table() {
        // The order of the entries is the order of the output, whatever order the input had. An
        // empty note leaves out its key, while an empty ratio writes null. The owner is read under
        // one key and written under another, so the written text cannot be read back as it is.
        static const RecordTable<Sheet> t{"Sheet",
                                          RecordForm::Object,
                                          {
                                              field("id", Presence::Required, &Sheet::id),
                                              field("note", Presence::Nullable, &Sheet::note).omitted_when_absent(),
                                              field("ratio", Presence::Default, &Sheet::ratio),
                                              field("lines", Presence::Default, &Sheet::lines),
                                              field("marks", Presence::Default, &Sheet::marks),
                                              field("done", Presence::Required, &Sheet::done),
                                              field("ownerName", Presence::Required, &Sheet::owner).written_as("owner"),
                                          }};
        return t;
    }
};

namespace {

TEST(RecordTable, OneTableReadsTheRecordAndWritesItInDeclaredOrder) {
    struct Case {
        const char* text;
        const char* written;
    } cases[] = {
        {R"({"ownerName":"o","done":true,"lines":[["a",-5],{"text":"b"}],"id":7,"note":"n","ratio":0.5,)"
         R"("marks":{"z":1,"a":255}})",
         R"({"id":7,"note":"n","ratio":0.5,"lines":[{"text":"a","count":-5},{"text":"b","count":null}],)"
         R"("marks":{"a":255,"z":1},"done":true,"owner":"o"})"},
        {R"({"id":0,"note":null,"done":false,"ownerName":""})",
         R"({"id":0,"ratio":null,"lines":[],"marks":{},"done":false,"owner":""})"},
        {R"({"id":4294967295,"ratio":1e300,"done":false,"ownerName":"\u0001"})",
         R"({"id":4294967295,"ratio":1e+300,"lines":[],"marks":{},"done":false,"owner":"\u0001"})"},
    };
    // In the first row the line ["a",-5] is read by position but written as an object with keys.
    // 255 is the largest mark a uint8 holds, and it is written as a number, not as a character.
    for (const auto& c : cases) {
        auto r = read<Sheet>(*parse(c.text));
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.error();
        EXPECT_EQ(write(*r), c.written) << c.text;
    }
    // Only the key read is read.
    EXPECT_EQ(read<Sheet>(*parse(R"({"id":1,"done":false,"owner":"x"})")).error(), "missing field `ownerName`");
    EXPECT_EQ(read<Sheet>(*parse(R"([1])")).error(), "invalid type: sequence, expected struct Sheet");

    Writer pretty(true);
    write_value(pretty, Line{"t", 3});
    EXPECT_EQ(pretty.str(), "{\n  \"text\": \"t\",\n  \"count\": 3\n}");
    Writer members;
    members.begin_object();
    // Key and value are written together or not at all, so an empty optional leaves no trace,
    // unlike nullable, which writes null.
    write_if_present(members, "a", std::optional<std::uint8_t>(9));
    write_if_present(members, "b", std::optional<std::string>());
    members.end_object();
    EXPECT_EQ(members.str(), R"({"a":9})");
}

}  // namespace
}  // namespace quindarex::json
