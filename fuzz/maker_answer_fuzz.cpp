// Whatever the maker's API answers, the error detail shown to the user is the answer's own "error" or
// "message" text (which may be empty) or a short valid-UTF-8 head of the body, never empty; and a token search answer
// reads into results that write and read back unchanged, each as a second reader finds it in the answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "commands/swap/swap_token.hpp"
#include "core/encoding/utf8.hpp"
#include "core/json/parse.hpp"
#include "fuzz/check.hpp"
#include "fuzz/second_reading.hpp"
#include "maker_api/api.hpp"

using quindarex::fuzz::check;
using quindarex::fuzz::Json;

namespace {

std::size_t code_points(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

bool is_member_text(std::string_view body, const std::string& detail) {
    auto parsed = quindarex::json::parse(body);
    if (!parsed.ok() || !parsed->is_object()) return false;
    for (const auto& [k, v] : parsed->members()) {
        if ((k == "error" || k == "message") && v.is_string() && v.as_string() == detail) return true;
    }
    return false;
}

// A result is read from an object or from an array of its member values in declared order; the writer writes
// each as an object with its members in that order. Each item is compared with the second reading in the form
// the answer gives it: an array's values one by one against the written members in their order, the members
// past its end only in their empty form.
void same_items(const nlohmann::ordered_json& written, const Json& text) {
    for (std::size_t i = 0; i < written.size(); ++i) {
        const std::string path = "[" + std::to_string(i) + "]";
        const Json item = Json::parse(written[i].dump());
        if (!text[i].is_array()) {
            quindarex::fuzz::same_json(path, item, text[i]);
            continue;
        }
        check(text[i].size() <= written[i].size(), "a result read from a longer list", path);
        std::size_t f = 0;
        for (const auto& [name, value] : written[i].items()) {
            const std::string at = path + "." + name;
            const Json member = Json::parse(value.dump());
            if (f < text[i].size()) {
                quindarex::fuzz::same_json(at, member, text[i][f]);
            } else {
                check(quindarex::fuzz::is_empty_form(member), "a value the text does not hold", at);
            }
            ++f;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 8192) return 0;
    auto body = quindarex::fuzz::as_text(data, size);

    std::string detail = quindarex::extract_api_error(body);
    if (!is_member_text(body, detail)) {
        check(!detail.empty(), "an empty error detail");
        check(quindarex::utf8_lossy(detail) == detail, "an error detail that is not UTF-8", detail);
        check(code_points(detail) <= 200, "an error detail longer than 200 characters", detail);
        check(detail == "(no details)" || quindarex::utf8_lossy(body).starts_with(detail),
              "an error detail that is not the head of the body", detail);
    }

    auto results = quindarex::swap::read_token_search_results(body);
    if (!results.empty()) {
        // The results are the answer's entries that read on their own, in the answer's order.
        auto parsed = quindarex::json::parse(body);
        check(parsed.ok() && parsed->is_array(), "search results from an answer that is no list");
        const Json text = quindarex::fuzz::second_reading(body);
        Json kept = Json::array();
        for (std::size_t i = 0; i < parsed->items().size(); ++i) {
            if (quindarex::swap::read_token_search_result(parsed->items()[i]).ok()) kept.push_back(text[i]);
        }
        check(kept.size() == results.size(), "search results the answer does not list");
        std::string written = quindarex::swap::write_token_search_results(results);
        check(quindarex::swap::read_token_search_results(written) == results, "search results do not read back",
              written);
        same_items(nlohmann::ordered_json::parse(written), kept);
    }
    return 0;
}
