/*
 * Sorts libcurl result codes into the three causes callers tell apart, by the code alone and
 * without keeping state.
 */
#include "tls/transport_cause.hpp"

namespace quindarex::tls {

TransportCause transport_cause(CURLcode code) {
    switch (code) {
        // libcurl reports a connect that ran out of time with this code too, so it counts as
        // timeout, not connect.
        case CURLE_OPERATION_TIMEDOUT:
            return TransportCause::timeout;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_PROXY:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
            return TransportCause::connect;
        // CURLE_OK also lands here, so the answer means something only for a failed transfer.
        default:
            return TransportCause::other;
    }
}

}  // namespace quindarex::tls
