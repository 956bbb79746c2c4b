#pragma once

#include <string_view>

#include "core/result.hpp"
#include "core/secret/secret_bytes.hpp"

namespace quindarex::platform {

// The session's keyring: one secret per (service, account). Error texts are the keyring's own messages.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual Result<SecretBytes> get(std::string_view service, std::string_view account) = 0;
    // Replaces an item of the same service and account.
    virtual Result<void> put(std::string_view service, std::string_view account, const SecretBytes& data) = 0;
    // Fails when there is no such item.
    virtual Result<void> remove(std::string_view service, std::string_view account) = 0;
};

}  // namespace quindarex::platform
