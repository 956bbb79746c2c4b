/*
 * Starts from the API key and the pins, then applies the overrides that are set; a CA file that
 * cannot be read fails the call instead of giving a client without its anchor.
 */
#include "commands/stream/stream_client_for.hpp"

#include "core/fs/read_file.hpp"
#include "tls/maker_hosts.hpp"

namespace quindarex {

Result<quindarex_sdk::stream::StreamClient> stream_client_for(std::string api_key, const EndpointOverrides& overrides) {
    // Overriding pins replace the built-in ones and are not added to them.
    auto client = quindarex_sdk::stream::StreamClient(std::move(api_key))
                      .with_spki_pins(overrides.stream_pins.value_or(tls::maker_spki_pins()));
    if (overrides.stream_url) client = std::move(client).with_endpoint_override(*overrides.stream_url);
    if (overrides.stream_ca_file) {
        auto pem = read_file(*overrides.stream_ca_file);
        if (!pem.ok()) return err("Failed to read stream_ca_file: " + pem.error());
        client = std::move(client).with_extra_anchors(std::move(pem).value());
    }
    return client;
}

}  // namespace quindarex
