#pragma once

#include <string>

#include "tls/http_status.hpp"

namespace quindarex::maker_tx {

// "404 Not Found": the number, a blank and the standard reason phrase ("<unknown status code>" otherwise).
inline std::string status_text(long status) { return tls::status_text(status); }

}  // namespace quindarex::maker_tx
