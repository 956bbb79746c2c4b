#pragma once

#include "platform/secret_store.hpp"

namespace quindarex::platform {

// The freedesktop Secret Service through libsecret: items of the default collection, matched by the
// attributes "service" and "account".
class SecretServiceStore : public SecretStore {
public:
    Result<SecretBytes> get(std::string_view service, std::string_view account) override;
    Result<void> put(std::string_view service, std::string_view account, const SecretBytes& data) override;
    Result<void> remove(std::string_view service, std::string_view account) override;
};

}  // namespace quindarex::platform
