#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "core/runtime/queue.hpp"
#include "core/secret/secret_bytes.hpp"
#include "sdk/stream/stream_client.hpp"
#include "sdk/stream/tls.hpp"

namespace quindarex_sdk::stream {

// Everything the connection worker owns from its start.
struct WorkerSetup {
    StreamConfigure configure;
    std::string url;
    std::shared_ptr<const quindarex::SecretString> api_key;
    std::shared_ptr<tls::PinnedTlsConfig> tls;
    quindarex::QueueReceiver<ClientMessage> outbound;
    quindarex::QueueSender<StreamConnectionStatus> status;
    quindarex::QueueSender<ServerMessage> inbound;
    // Takes the first connection's result; released after it was sent.
    std::optional<quindarex::QueueSender<quindarex::Result<void>>> first;
    StreamTiming timing;
};

// Connects, configures, waits for hello_ok, forwards messages both ways with a keepalive, and reconnects with
// backoff after every drop; ends when the first connection fails or when no StreamSender is left. Runs on an
// executor that runs one step at a time (a strand, or a context of one thread), which every helper task shares.
quindarex::Task<void> stream_connection_worker(WorkerSetup setup);

// What the connection's reader does with one text frame of a connected stream: the message it holds goes to `inbound`;
// a text that is no known message is logged and dropped.
void forward_text_frame(const std::string& text, const quindarex::QueueSender<ServerMessage>& inbound);

// Whether `key` can stand as an HTTP header value: no control byte other than the tab.
bool is_valid_header_value(std::string_view key);

}  // namespace quindarex_sdk::stream
