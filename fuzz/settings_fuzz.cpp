// A settings file that reads must, once saved, read back as the same settings, and saving those again must
// write the same text. Saving is config_to_file_text, the text that save_config_to_disk writes.
#include <cstddef>
#include <cstdint>

#include "fuzz/check.hpp"
#include "state/app_config_json.hpp"

using quindarex::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto read = quindarex::config_from_text(quindarex::fuzz::as_text(data, size));
    if (!read.ok()) {
        check(!read.error().empty(), "empty failure text");
        return 0;
    }
    std::string saved = quindarex::config_to_file_text(*read);
    auto again = quindarex::config_from_text(saved);
    check(again.ok(), "saved settings do not read: " + (again.ok() ? std::string() : again.error()), saved);
    check(*again == *read, "saved settings read back different", saved);
    check(quindarex::config_to_file_text(*again) == saved, "saving is not stable", saved);
    return 0;
}
