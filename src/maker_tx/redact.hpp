#pragma once

#include <string>
#include <string_view>

namespace quindarex::maker_tx {

// Drops the user-info, query and fragment of every URL inside a text, so a transport error that quotes
// its URL cannot carry an endpoint's key into the error log.
std::string strip_url_secrets(std::string_view text);

}  // namespace quindarex::maker_tx
