/*
 * Words the errors the typed readers return when a parsed value does not fit, and converts a whole
 * value to nlohmann's form.
 */
#include "core/json/read.hpp"

#include "core/json/write.hpp"

namespace quindarex::json {

Error invalid_type(const Value& found, std::string_view expected) {
    return err("invalid type: " + describe(found) + ", expected " + std::string(expected));
}

// For a number outside the target's range: 300 read as u8 ends here, a string in invalid_type().
Error invalid_value(const Value& found, std::string_view expected) {
    return err("invalid value: " + describe(found) + ", expected " + std::string(expected));
}

Error missing_field(std::string_view name) { return err("missing field `" + std::string(name) + "`"); }

Error duplicate_field(std::string_view name) { return err("duplicate field `" + std::string(name) + "`"); }

// `n` is the count found: two items for three required fields give "invalid length 2".
Error invalid_length(std::size_t n, std::string_view expected) {
    return err("invalid length " + std::to_string(n) + ", expected " + std::string(expected));
}

Result<nlohmann::json> Reader<nlohmann::json>::read(const Value& v) { return to_nlohmann(v); }

}  // namespace quindarex::json
