/*
 * Reads and writes a message by handing it to the legacy or the version-0 codec: decoding picks
 * one from the first byte, while encoding and body access visit whichever alternative the variant
 * holds.
 */
#include "sdk/tx/versioned_message.hpp"

#include <string>

namespace quindarex_sdk::tx {

quindarex::Result<VersionedMessage> VersionedMessage::decode(ByteReader& r) {
    ByteReader peek = r;
    QX_TRY(std::uint8_t first, peek.u8("message"));
    if ((first & 0x80) == 0) {
        QX_TRY(auto legacy, LegacyMessage::decode(r));
        return VersionedMessage{std::move(legacy)};
    }
    std::uint8_t version = first & 0x7F;
    if (version != 0) return quindarex::err("unsupported message version: " + std::to_string(version));
    // The version byte is consumed here, so the version-0 decoder starts after it, while the
    // legacy decoder above reads the first byte again from an unmoved r.
    r = peek;
    QX_TRY(auto v0, V0Message::decode(r));
    return VersionedMessage{std::move(v0)};
}

quindarex::Result<void> VersionedMessage::encode(ByteWriter& w) const {
    return std::visit([&w](const auto& m) { return m.encode(w); }, message);
}

quindarex::Result<std::vector<std::uint8_t>> VersionedMessage::serialize() const {
    ByteWriter w;
    QX_TRY_VOID(encode(w));
    return w.take();
}

const MessageBody& VersionedMessage::body() const {
    // The spelled-out return type matters: a deduced one would return a copy, and the reference
    // handed out would dangle.
    return std::visit([](const auto& m) -> const MessageBody& { return m.body; }, message);
}

}  // namespace quindarex_sdk::tx
