/*
 * Checks that a SOL transfer is refused when the keypair stored under the sender's address has a
 * different public key. The fake RPC endpoint records the requests it gets, which shows how far
 * the transfer went before it stopped.
 */
#include <gtest/gtest.h>

#include <optional>

#include "commands/transfer/transfer_commands.hpp"
#include "core/runtime/runtime.hpp"
#include "tests/commands/transfer/fake_rpc.hpp"

namespace quindarex::transfer {
namespace {

namespace tx = quindarex_sdk::tx;

// Wrapped because a spawned task's value must be default-constructible.
Task<std::optional<Result<std::string>>> send(SharedStatePtr s, std::string from, std::string to) {
    co_return co_await send_sol(std::move(s), std::move(from), std::move(to), 5);
}

TEST(TransferSigning, AKeyStoredUnderAnotherAddressDoesNotSign) {
    test::FakeRpc rpc;
    Runtime runtime{1};
    auto state = make_shared_state(AppConfig{});
    const Keypair named = Keypair::generate();
    const Keypair other = Keypair::generate();
    state->unsafe_unlocked().config.rpc_url = rpc.url();
    // The map key is one address and the keypair belongs to the other, so a lookup by sender
    // succeeds and the mismatch shows only in the keypair itself.
    state->unsafe_unlocked().unlocked_keypairs.emplace(named.pubkey_b58(), other);

    auto r = run_blocking(runtime.executor(), send(state, named.pubkey_b58(), other.pubkey_b58()));
    ASSERT_TRUE(r.has_value());
    ASSERT_FALSE(r->ok());
    EXPECT_EQ(r->error(), "Unlocked key does not belong to the sender address");
    EXPECT_EQ(rpc.calls("getLatestBlockhash").size(), 1u);
    EXPECT_TRUE(rpc.calls("sendTransaction").empty());
    runtime.stop();
}

}  // namespace
}  // namespace quindarex::transfer
