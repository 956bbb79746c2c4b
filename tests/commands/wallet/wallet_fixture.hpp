#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/wallet/wallet_commands.hpp"
#include "core/runtime/runtime.hpp"
#include "keystore/keystore.hpp"
#include "state/app_state.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex::test {

// A temporary HOME, a runtime and a fresh shared state, as the commands see them in the app.
struct WalletWorld {
    TempHome home;
    Runtime rt{3};
    SharedStatePtr state = make_shared_state(AppConfig::default_config());

    // Results have no empty state, so the value is carried out of the task rather than through co_spawn.
    template <class T>
    T run(Task<T> t) {
        std::optional<T> out;
        run_blocking(rt.executor(), carry(std::move(t), out));
        return std::move(*out);
    }
    void run(Task<void> t) { run_blocking(rt.executor(), std::move(t)); }
    AppState& raw() { return state->unsafe_unlocked(); }
    std::vector<std::string> unlocked_names() {
        std::vector<std::string> out;
        for (const auto& [k, kp] : raw().unlocked_keypairs) out.push_back(k);
        return out;
    }
    template <class T>
    static Task<void> carry(Task<T> t, std::optional<T>& out) {
        out.emplace(co_await std::move(t));
    }
    std::filesystem::path wallets() const { return home.config_dir() / "wallets"; }
};

inline SecretString secret(std::string s) { return SecretString(std::move(s)); }

inline std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline unsigned file_mode(const std::filesystem::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

// A syntactically valid keystore that names `pubkey`; its sealed bytes are not meant to open.
inline wallet::KeystoreV1 placeholder_keystore(const std::string& pubkey) {
    wallet::KeystoreV1 r;
    r.pubkey = pubkey;
    r.kdf = {"argon2id", {65536, 3, 1}, "AAAAAAAAAAAAAAAAAAAAAA=="};
    r.cipher = {"xchacha20poly1305", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "AAAA"};
    return r;
}

}  // namespace quindarex::test
