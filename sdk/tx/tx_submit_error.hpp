#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace quindarex_sdk::tx {

// Every way preparing or submitting a transaction can fail, each with a fixed display text.
class TxSubmitError {
public:
    enum class Kind {
        DecodeUnsignedTxB64,
        DeserializeUnsignedTx,
        SignTx,
        SerializeTx,
        RequestSend,
        ResponseRead,
        HttpStatus,
        DecodeResponse,
        RpcError,
        MissingSignature,
        ConfirmTimeout,
        TxFailed,
    };

    static TxSubmitError decode_unsigned_tx_b64(std::string decoder_error);
    static TxSubmitError deserialize_unsigned_tx(std::string error);
    static TxSubmitError sign_tx(std::string error);
    static TxSubmitError serialize_tx(std::string error);
    // kind: "timeout", "connect" or "send"
    static TxSubmitError request_send(std::string label, std::string kind, std::string error);
    // kind: "timeout" or "read"
    static TxSubmitError response_read(std::string label, std::string kind, std::string error);
    static TxSubmitError http_status(std::string label, std::uint16_t status, std::string body_summary);
    static TxSubmitError decode_response(std::string label, std::string parser_error, std::string body_summary);
    static TxSubmitError rpc_error(std::string label, std::string error_json);
    static TxSubmitError missing_signature(std::string label, std::string json);
    static TxSubmitError confirm_timeout(std::string signature);
    static TxSubmitError tx_failed(std::string signature, std::string error);

    Kind kind() const { return kind_; }
    const std::string& label() const { return label_; }
    // The detail each variant carries: the error text, the JSON text, or the signature.
    const std::string& detail() const { return detail_; }
    std::uint16_t status() const { return status_; }
    std::string text() const;

private:
    TxSubmitError(Kind k) : kind_(k) {}
    Kind kind_;
    std::string label_;
    std::string word_;  // the failure kind word, or the signature of TxFailed
    std::string detail_;
    std::string summary_;
    std::uint16_t status_ = 0;
};

inline std::ostream& operator<<(std::ostream& os, const TxSubmitError& e) { return os << e.text(); }

}  // namespace quindarex_sdk::tx
