// A JSON text that reads must write and read back as the same value, compact and in the settings layout,
// and writing what was read back must give the same text again.
#include <cstddef>
#include <cstdint>

#include "core/json/parse.hpp"
#include "core/json/write.hpp"
#include "fuzz/check.hpp"

namespace json = quindarex::json;
using quindarex::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto first = json::parse(quindarex::fuzz::as_text(data, size));
    if (!first.ok()) {
        check(first.error().find(" at line ") != std::string::npos, "failure text without its position", first.error());
        return 0;
    }
    for (bool pretty : {false, true}) {
        std::string written = json::dump(*first, pretty);
        auto again = json::parse(written);
        check(again.ok(), "written text does not read", written);
        check(*again == *first, "round trip changed the value", written);
        check(json::dump(*again, pretty) == written, "writing is not stable", written);
    }
    return 0;
}
