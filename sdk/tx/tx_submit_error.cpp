/*
 * Builds submission errors and renders them as display text. Each factory fixes the Kind and fills
 * just the fields that kind needs; text() switches on the Kind and reads the same fields back, so
 * a factory and its case must change together. Fields a factory leaves alone stay empty, or zero
 * for the status.
 */
#include "sdk/tx/tx_submit_error.hpp"

#include <utility>

namespace quindarex_sdk::tx {

// Like the next three factories, this takes no target label, so label() is empty and the text
// starts with the failed step.
TxSubmitError TxSubmitError::decode_unsigned_tx_b64(std::string decoder_error) {
    TxSubmitError e(Kind::DecodeUnsignedTxB64);
    e.detail_ = std::move(decoder_error);
    return e;
}

TxSubmitError TxSubmitError::deserialize_unsigned_tx(std::string error) {
    TxSubmitError e(Kind::DeserializeUnsignedTx);
    e.detail_ = std::move(error);
    return e;
}

TxSubmitError TxSubmitError::sign_tx(std::string error) {
    TxSubmitError e(Kind::SignTx);
    e.detail_ = std::move(error);
    return e;
}

TxSubmitError TxSubmitError::serialize_tx(std::string error) {
    TxSubmitError e(Kind::SerializeTx);
    e.detail_ = std::move(error);
    return e;
}

// Label "rpc", kind "timeout" and error "x" read as "rpc request send failed (timeout): x".
TxSubmitError TxSubmitError::request_send(std::string label, std::string kind, std::string error) {
    TxSubmitError e(Kind::RequestSend);
    e.label_ = std::move(label);
    e.word_ = std::move(kind);
    e.detail_ = std::move(error);
    return e;
}

TxSubmitError TxSubmitError::response_read(std::string label, std::string kind, std::string error) {
    TxSubmitError e(Kind::ResponseRead);
    e.label_ = std::move(label);
    e.word_ = std::move(kind);
    e.detail_ = std::move(error);
    return e;
}

// The body goes to summary_, so detail() is empty for this kind.
TxSubmitError TxSubmitError::http_status(std::string label, std::uint16_t status, std::string body_summary) {
    TxSubmitError e(Kind::HttpStatus);
    e.label_ = std::move(label);
    e.status_ = status;
    e.summary_ = std::move(body_summary);
    return e;
}

// Fills both detail_ and summary_, because the text shows the parser's complaint next to the body
// it failed on.
TxSubmitError TxSubmitError::decode_response(std::string label, std::string parser_error, std::string body_summary) {
    TxSubmitError e(Kind::DecodeResponse);
    e.label_ = std::move(label);
    e.detail_ = std::move(parser_error);
    e.summary_ = std::move(body_summary);
    return e;
}

TxSubmitError TxSubmitError::rpc_error(std::string label, std::string error_json) {
    TxSubmitError e(Kind::RpcError);
    e.label_ = std::move(label);
    e.detail_ = std::move(error_json);
    return e;
}

// The sender passes the "result" value when it is present but not a string, and otherwise the
// whole answer.
TxSubmitError TxSubmitError::missing_signature(std::string label, std::string json) {
    TxSubmitError e(Kind::MissingSignature);
    e.label_ = std::move(label);
    e.detail_ = std::move(json);
    return e;
}

// The signature sits in detail_ here, unlike in tx_failed.
TxSubmitError TxSubmitError::confirm_timeout(std::string signature) {
    TxSubmitError e(Kind::ConfirmTimeout);
    e.detail_ = std::move(signature);
    return e;
}

// The error takes detail_, so the signature moves to word_, which has no accessor: callers see it
// only through text().
TxSubmitError TxSubmitError::tx_failed(std::string signature, std::string error) {
    TxSubmitError e(Kind::TxFailed);
    e.word_ = std::move(signature);
    e.detail_ = std::move(error);
    return e;
}

std::string TxSubmitError::text() const {
    switch (kind_) {
        case Kind::DecodeUnsignedTxB64:
            return "decode unsigned tx b64: " + detail_;
        case Kind::DeserializeUnsignedTx:
            return "deserialize unsigned tx: " + detail_;
        case Kind::SignTx:
            return "sign tx: " + detail_;
        case Kind::SerializeTx:
            return "serialize tx: " + detail_;
        case Kind::RequestSend:
            return label_ + " request send failed (" + word_ + "): " + detail_;
        case Kind::ResponseRead:
            return label_ + " response read failed (" + word_ + "): " + detail_;
        case Kind::HttpStatus:
            return label_ + " http " + std::to_string(status_) + ": " + summary_;
        case Kind::DecodeResponse:
            return label_ + " response decode failed: " + detail_ + ". body=" + summary_;
        case Kind::RpcError:
            return label_ + " returned error: " + detail_;
        case Kind::MissingSignature:
            return label_ + " response missing signature: " + detail_;
        case Kind::ConfirmTimeout:
            return "tx confirm timed out for " + detail_;
        case Kind::TxFailed:
            return "tx failed on-chain for " + word_ + ": " + detail_;
    }
    // Reached only if kind_ holds no listed enumerator. With no default case, compilers can warn
    // when a new Kind is not handled above.
    return {};
}

}  // namespace quindarex_sdk::tx
