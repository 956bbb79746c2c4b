#pragma once

#include <curl/curl.h>

#include "tls/http_result.hpp"

namespace quindarex::tls {

// The one reading of libcurl's result codes: a time limit, a failure to connect (the TLS handshake is
// part of connecting), or anything else.
TransportCause transport_cause(CURLcode code);

}  // namespace quindarex::tls
