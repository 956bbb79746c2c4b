/*
 * Reads and writes a legacy message by handing everything to the shared MessageBody, since this
 * format puts no bytes of its own around it.
 */
#include "sdk/tx/legacy_message.hpp"

namespace quindarex_sdk::tx {

quindarex::Result<LegacyMessage> LegacyMessage::decode(ByteReader& r) {
    QX_TRY(auto body, MessageBody::decode(r));
    return LegacyMessage{std::move(body)};
}

quindarex::Result<void> LegacyMessage::encode(ByteWriter& w) const { return body.encode(w); }

quindarex::Result<std::vector<std::uint8_t>> LegacyMessage::serialize() const {
    ByteWriter w;
    QX_TRY_VOID(encode(w));
    return w.take();
}

}  // namespace quindarex_sdk::tx
