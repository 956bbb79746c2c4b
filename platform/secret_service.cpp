/*
 * Stores, finds and removes secrets in the desktop keyring through libsecret's blocking calls, so
 * a caller waits while the service answers. Each method passes the same schema and the same two
 * attributes, which is how a later get or remove finds what put stored. Failures come back as
 * error texts.
 */
#include "platform/secret_service.hpp"

#include <libsecret/secret.h>

#include <string>

namespace quindarex::platform {

namespace {

// Items are found by their attributes alone, whatever schema name an earlier writer gave them.
const SecretSchema* schema() {
    static const SecretSchema s = {
        "io.quindarex.app.Passphrase",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &s;
}

// Takes ownership of the error and frees it. Without a message the code is used: code 5 gives
// "error code 5", and a null error gives the fallback code.
std::string take_message(GError* e, int fallback_code) {
    std::string text;
    if (e && e->message && *e->message) {
        text = e->message;
    } else {
        text = "error code " + std::to_string(e ? e->code : fallback_code);
    }
    if (e) g_error_free(e);
    return text;
}

}  // namespace

Result<SecretBytes> SecretServiceStore::get(std::string_view service, std::string_view account) {
    // libsecret needs terminated C strings, which a string_view does not promise.
    std::string svc(service), acct(account);
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(schema(), nullptr, &error, "service", svc.c_str(),
                                                            "account", acct.c_str(), nullptr);
    if (error) return err(take_message(error, 0));
    // Null without an error means that the lookup worked but nothing matched.
    if (!value) return err("The specified item could not be found in the keyring.");
    gsize len = 0;
    const gchar* data = secret_value_get(value, &len);
    // The length is explicit, so zero bytes inside the secret survive; data belongs to the value
    // and must be read before the unref.
    SecretBytes out(reinterpret_cast<const std::uint8_t*>(data), len);
    secret_value_unref(value);  // libsecret wipes the value's memory when it is released
    return out;
}

Result<void> SecretServiceStore::put(std::string_view service, std::string_view account, const SecretBytes& data) {
    std::string svc(service), acct(account);
    // secret_value_new copies the bytes, so the caller's data is left as it was.
    SecretValue* value =
        secret_value_new(reinterpret_cast<const gchar*>(data.data()), static_cast<gssize>(data.size()), "text/plain");
    GError* error = nullptr;
    gboolean stored =
        secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, "Quindarex wallet passphrase", value,
                                          nullptr, &error, "service", svc.c_str(), "account", acct.c_str(), nullptr);
    secret_value_unref(value);
    // A refusal without an error object is still a failure and reads "error code 0".
    if (!stored || error) return err(take_message(error, 0));
    return ok();
}

Result<void> SecretServiceStore::remove(std::string_view service, std::string_view account) {
    std::string svc(service), acct(account);
    GError* error = nullptr;
    gboolean removed =
        secret_password_clear_sync(schema(), nullptr, &error, "service", svc.c_str(), "account", acct.c_str(), nullptr);
    // The error is tested first, since FALSE alone only says that no item was removed.
    if (error) return err(take_message(error, 0));
    if (!removed) return err("The specified item could not be found in the keyring.");
    return ok();
}

}  // namespace quindarex::platform
