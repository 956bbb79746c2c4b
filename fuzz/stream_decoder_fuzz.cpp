// Decoding any text must not crash, and a decoded message must survive writing and reading back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "stream_protocol/server_message.hpp"

namespace sp = quindarex::stream_protocol;

[[noreturn]] static void finding(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", what, text.c_str());
    std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto first = sp::decode_server_message(text);
    if (!first.ok()) {
        if (first.error().empty()) finding("empty failure text", std::string(text));
        return 0;
    }
    std::string written = sp::encode_server_message(*first);
    auto again = sp::decode_server_message(written);
    if (!again.ok()) finding(("written text does not decode: " + again.error()).c_str(), written);
    if (!(*again == *first)) finding("round trip changed the message", written);
    if (sp::encode_server_message(*again) != written) finding("writing is not stable", written);
    return 0;
}
