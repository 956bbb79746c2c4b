// Whatever the token list service answers, its reader holds to what the portfolio relies on: every entry read
// has the address, name, symbol and decimals the text holds (a second reader says what the text holds, for an
// entry given as an object or as an array of its values in order), a logo only where the text has one, and the
// answered records, read back, are the same entries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/portfolio/token_metadata.hpp"
#include "core/json/parse.hpp"
#include "fuzz/check.hpp"
#include "fuzz/second_reading.hpp"

namespace fz = quindarex::fuzz;
namespace json = quindarex::json;
using quindarex::portfolio::JupiterToken;

namespace {

// The text's value of one entry's member: by name in an object, by position in an array.
const fz::Json* member(const fz::Json& entry, const char* name, std::size_t position) {
    if (entry.is_object()) return fz::member_of(entry, name);
    if (entry.is_array() && position < entry.size()) return &entry[position];
    return nullptr;
}

void same_entry(const std::string& path, const JupiterToken& t, const fz::Json& entry) {
    const fz::Json* address = member(entry, "address", 0);
    const fz::Json* name = member(entry, "name", 1);
    const fz::Json* symbol = member(entry, "symbol", 2);
    const fz::Json* decimals = member(entry, "decimals", 3);
    fz::check(address && name && symbol && decimals, "an entry read without a required member", path);
    fz::same_string(path + ".address", t.address, *address);
    fz::same_string(path + ".name", t.name, *name);
    fz::same_string(path + ".symbol", t.symbol, *symbol);
    fz::same_integer(path + ".decimals", t.decimals, *decimals);
    fz::same_optional(path + ".logoURI", t.logo_uri, member(entry, "logoURI", 4));
}

bool same_tokens(const JupiterToken& a, const JupiterToken& b) {
    return a.address == b.address && a.name == b.name && a.symbol == b.symbol && a.decimals == b.decimals &&
           a.logo_uri == b.logo_uri;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(fz::as_text(data, size));
    auto parsed = json::parse(body);
    if (!parsed.ok()) return 0;
    auto tokens = json::read<std::vector<JupiterToken>>(parsed.value());
    if (!tokens.ok()) return 0;

    const fz::Json text = fz::second_reading(body);
    fz::check(text.is_array() && text.size() == tokens->size(), "a list read with another number of entries");
    for (std::size_t i = 0; i < tokens->size(); ++i) same_entry("[" + std::to_string(i) + "]", (*tokens)[i], text[i]);

    // The answered records carry the interface's keys; read back through the same table's written names they
    // must be the same entries.
    const std::string written = quindarex::portfolio::write_token_metadata(*tokens);
    const fz::Json answer = fz::second_reading(written);
    fz::check(answer.is_array() && answer.size() == tokens->size(), "answered records lost or added", written);
    for (std::size_t i = 0; i < tokens->size(); ++i) {
        const auto& t = (*tokens)[i];
        const auto& rec = answer[i];
        fz::check(rec.is_object(), "an answered record that is no object", written);
        JupiterToken back;
        back.address = rec.value("mint", std::string());
        back.name = rec.value("name", std::string());
        back.symbol = rec.value("symbol", std::string());
        back.decimals = rec.value("decimals", std::uint8_t{0});
        if (const fz::Json* logo = fz::member_of(rec, "logo_uri"); logo && !logo->is_null())
            back.logo_uri = logo->get<std::string>();
        fz::check(same_tokens(t, back), "an answered record differs from the entry read", written);
    }
    return 0;
}
