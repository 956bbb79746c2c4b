#include "stream_protocol/client_message.hpp"

#include "stream_protocol/record_codec.hpp"

namespace quindarex::stream_protocol {

std::string encode_client_message(const ClientMessage& msg) {
    json::Writer w;
    std::visit(
        [&w](const auto& m) {
            using T = std::remove_cvref_t<decltype(m)>;
            w.begin_object();
            w.key("type").string(WireRecord<T>::tag);
            write_fields(w, m);
            w.end_object();
        },
        msg);
    return w.take();
}

}  // namespace quindarex::stream_protocol
