/*
 * Maps wallet public keys to files in the wallets folder and saves, loads and lists them. A save
 * writes under a random temporary name, puts the file in place under its final name, then flushes
 * the folder. Loading goes back through the same name check, so text that is not a public key
 * never reaches the file system as a path.
 */
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include "core/encoding/base58.hpp"
#include "core/encoding/utf8.hpp"
#include "core/fs/atomic_write.hpp"
#include "core/fs/private_dir.hpp"
#include "core/fs/read_file.hpp"
#include "keystore/keystore.hpp"
#include "settings/settings_file.hpp"

namespace quindarex::wallet {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kKeystoreSuffix = ".keystore.json";

// A name no other writer of the same wallet picks, so two saves never share a half-written file.
std::string temporary_name(const std::string& final_name) {
    // 8 random bytes become 16 hex digits; the array has a 17th place for the terminating zero
    // that sodium_bin2hex writes.
    std::uint8_t r[8];
    randombytes_buf(r, sizeof r);
    char hex[sizeof r * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, r, sizeof r);
    return final_name + "." + hex + ".tmp";
}

// The rename is durable only once the folder itself is flushed; a failure here loses nothing already written.
void sync_folder(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

fs::path wallets_dir() { return config_dir() / "wallets"; }

bool is_wallet_name(std::string_view pubkey) {
    // 32 bytes need at most 44 base58 digits, so longer text is refused without decoding it.
    if (pubkey.empty() || pubkey.size() > 44) return false;
    auto bytes = base58_decode(pubkey);
    return bytes && bytes->size() == 32;
}

std::optional<fs::path> keystore_path_for(std::string_view pubkey) {
    // The base58 alphabet has no slash or dot, so an accepted name cannot lead out of the wallets
    // folder.
    if (!is_wallet_name(pubkey)) return std::nullopt;
    return wallets_dir() / (std::string(pubkey) + std::string(kKeystoreSuffix));
}

// This file lies beside the wallets folder, not in it, so scan_wallet_pubkeys does not list it.
fs::path legacy_keystore_path() { return config_dir() / "wallet.keystore.json"; }

Result<std::string> read_utf8_file(const fs::path& path) {
    QX_TRY(std::string text, read_file(path));
    if (!is_valid_utf8(text)) return err("stream did not contain valid UTF-8");
    return text;
}

Result<void> save_keystore(const KeystoreV1& record) {
    fs::path dir = wallets_dir();
    // The parent comes first, since the wallets folder is created inside it.
    std::error_code ec = create_private_dir(config_dir());
    if (!ec) ec = create_private_dir(dir);
    if (ec) return err("Create dir: " + ec.message());
    auto path = keystore_path_for(record.pubkey);
    if (!path) return err("Write: not a wallet public key: " + record.pubkey);
    std::string text = keystore_to_text(record);
    std::string final_name = path->filename().string();
    std::string tmp_name = temporary_name(final_name);
    auto written = write_file_atomically(dir, tmp_name, final_name, text, "Write: ", "Write: ");
    if (!written.ok()) {
        // A failed save leaves no stray copy of the sealed key behind.
        fs::remove(dir / tmp_name, ec);
        return written;
    }
    // Comes after the file has its final name, because the flush is meant to make that directory
    // entry last.
    sync_folder(dir);
    return ok();
}

Result<std::optional<KeystoreV1>> load_keystore(std::string_view pubkey) {
    auto path = keystore_path_for(pubkey);
    if (!path) return std::optional<KeystoreV1>{};
    std::error_code ec;
    auto st = fs::status(*path, ec);
    // An absent file is an ordinary answer, not an error, and so is a status that cannot be read.
    // Once the file is found, a failure to read or parse it is reported.
    if (ec || st.type() == fs::file_type::not_found) return std::optional<KeystoreV1>{};
    auto text = read_utf8_file(*path);
    if (!text.ok()) return err("Read: " + text.error());
    auto record = keystore_from_text(*text);
    if (!record.ok()) return err("Parse: " + record.error());
    return std::optional<KeystoreV1>(std::move(record).value());
}

std::vector<std::string> scan_wallet_pubkeys() {
    std::vector<std::string> found;
    std::error_code ec;
    fs::path dir = wallets_dir();
    auto st = fs::status(dir, ec);
    // A folder that does not exist yet, as before the first save, gives an empty list.
    if (ec || st.type() == fs::file_type::not_found) return found;
    fs::directory_iterator it(dir, ec);
    if (ec) return found;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        std::string name = utf8_lossy(it->path().filename().native());
        // The size test keeps the subtraction from wrapping on names shorter than the 14-character
        // suffix.
        if (name.size() >= kKeystoreSuffix.size() &&
            name.compare(name.size() - kKeystoreSuffix.size(), kKeystoreSuffix.size(), kKeystoreSuffix) == 0) {
            // "abc.keystore.json" yields "abc". The rest is not checked to be a public key here;
            // load_keystore answers none for a name that is not one.
            found.push_back(name.substr(0, name.size() - kKeystoreSuffix.size()));
        }
    }
    return found;
}

}  // namespace quindarex::wallet
