// The strict base64 reader accepts exactly the canonical texts: a text that decodes holds only alphabet
// characters and its "=" fill and encodes back to itself, a refused text is named by one of the four fault
// texts, and any bytes encode to a text that decodes back to them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/base64_readers.hpp"
#include "fuzz/check.hpp"

using quindarex::fuzz::base64_decode;
using quindarex::fuzz::base64_encode;
using quindarex::fuzz::check;

namespace {

bool known_fault(const std::string& e) {
    return e == "Invalid padding" || e == "Invalid input length" ||
           ((e.starts_with("Invalid symbol ") || e.starts_with("Invalid last symbol ")) && e.ends_with("."));
}

bool alphabet_and_fill(std::string_view text) {
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t body = text.find_first_not_of(alphabet);
    if (body == std::string_view::npos) return true;
    return text.substr(body) == "=" || text.substr(body) == "==";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = quindarex::fuzz::as_text(data, size);
    auto bytes = base64_decode(text);
    if (bytes.ok()) {
        check(alphabet_and_fill(text), "a text with a character outside the alphabet decoded", text);
        check(base64_encode(*bytes) == text, "a decoded text does not encode back to itself", text);
    } else {
        check(known_fault(bytes.error()), "a refusal with an unknown text: " + bytes.error(), text);
    }

    std::string encoded = base64_encode(std::span(data, size));
    auto back = base64_decode(encoded);
    check(back.ok() && *back == std::vector<std::uint8_t>(data, data + size), "bytes do not survive encoding", encoded);
    return 0;
}
