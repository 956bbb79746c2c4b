/*
 * Runs the transfer and balance commands end to end: a real host process is told to use the fake
 * endpoint, and the tests compare its answers with what that endpoint received. Each test saves
 * the endpoint's URL in the host's configuration first, and the sending tests then create an
 * unlocked wallet. Submitted transactions are taken apart field by field, since the fake confirms
 * whatever it can decode. Request counts show which checks come before any network use.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "commands/transfer/ata.hpp"
#include "commands/transfer/program_ids.hpp"
#include "core/secret/keypair.hpp"
#include "tests/commands/transfer/fake_rpc.hpp"
#include "tests/support/headless_process.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

using nlohmann::json;
namespace tx = quindarex_sdk::tx;

// The secret half is discarded, so the host has no wallet for this address and cannot sign for it.
tx::Address random_address() { return tx::Address::from(Keypair::generate().pubkey()); }

std::vector<std::uint8_t> le64(std::uint64_t v) {
    std::vector<std::uint8_t> out;
    // Lowest byte first, as the instruction data stores it: le64(258) starts 2, 1 and ends in six
    // zeros.
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return out;
}

// Member order matters. The host is built last because it needs the home directory's path, and it
// is destroyed first, while the endpoint and the directory still exist.
class TransferHost : public ::testing::Test {
protected:
    test::TempHome home;
    test::FakeRpc rpc;
    // Both variables point into the temporary directory so that the configuration and keystore
    // stay out of the user's real home.
    test::HeadlessProcess host{{"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "share").string()}};

    void use_rpc_url(const std::string& url) {
        // The whole configuration is read, changed in one field and saved back, so the other
        // settings keep their values.
        json cfg = host.call("get_config")["ok"];
        cfg["rpc_url"] = url;
        // A fatal failure here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(host.call("save_config", {{"config", cfg}}).contains("ok"));
    }
    // A wallet in the keystore, unlocked in the host.
    tx::Address new_wallet() {
        // The command answers with the new wallet's address in Base58, which is decoded here for
        // later comparison.
        auto name = host.call("generate_wallet", {{"passphrase", "correct horse"}})["ok"].get<std::string>();
        return *tx::Address::from_base58(name);
    }
    std::string err_of(const std::string& cmd, const json& args) {
        auto a = host.call(cmd, args);
        // An unexpected success is returned as text too, so the caller's comparison fails and
        // prints the answer.
        return a.contains("err") ? a["err"].get<std::string>() : "(answered " + a.dump() + ")";
    }
};

TEST_F(TransferHost, SendSolSignsALegacyTransferFromTheSender) {
    use_rpc_url(rpc.url());
    const auto from = new_wallet();
    const auto to = random_address();
    // The amount is above 2^32, so the upper half of the eight-byte field is exercised as well.
    auto answer = host.call(
        "send_sol", {{"fromPubkey", from.to_base58()}, {"toAddress", to.to_base58()}, {"lamports", 1234567890123ull}});
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();

    auto sent = rpc.submitted();
    ASSERT_EQ(sent.size(), 1u);
    const auto& t = sent[0];
    // Compared as a whole object, so an extra member in the answer would fail too.
    EXPECT_EQ(answer["ok"], json({{"signature", t.signatures.at(0).to_base58()}}));
    ASSERT_TRUE(t.message.is_legacy());
    ASSERT_EQ(t.signatures.size(), 1u);
    // Slot 0 belongs to the first account key, the sender. The check runs over the message as
    // decoded by the endpoint, so it covers the bytes that were really sent.
    EXPECT_TRUE(test::signature_verifies(t, 0, from));
    const auto& body = t.message.body();
    // One signature is required, no signer is read-only, and one non-signer is read-only: the
    // system program, which is therefore last in the key list.
    EXPECT_EQ(body.header, (tx::MessageHeader{1, 0, 1}));
    EXPECT_EQ(body.account_keys, (std::vector<tx::Address>{from, to, transfer::system_program_id()}));
    EXPECT_EQ(body.recent_blockhash, rpc.blockhash);
    ASSERT_EQ(body.instructions.size(), 1u);
    EXPECT_EQ(body.instructions[0].program_id_index, 2);
    EXPECT_EQ(body.instructions[0].accounts, (std::vector<std::uint8_t>{0, 1}));
    std::vector<std::uint8_t> data = {2, 0, 0, 0};
    for (auto b : le64(1234567890123ull)) data.push_back(b);
    EXPECT_EQ(body.instructions[0].data, data);

    auto blockhash_calls = rpc.calls("getLatestBlockhash");
    // One blockhash per transfer, requested as finalized.
    ASSERT_EQ(blockhash_calls.size(), 1u);
    EXPECT_EQ(blockhash_calls[0]["params"], json::parse(R"([{"commitment":"finalized"}])"));
    auto send_calls = rpc.calls("sendTransaction");
    ASSERT_EQ(send_calls.size(), 1u);
    EXPECT_EQ(send_calls[0]["params"][1], json::parse(R"({"encoding":"base64","skipPreflight":false})"));
}

TEST_F(TransferHost, SendSplTokenCreatesTheRecipientAccountThenTransfersTheExactAmount) {
    use_rpc_url(rpc.url());
    const auto from = new_wallet();
    const auto to = random_address();
    const auto mint = random_address();
    // The amount is the largest 64-bit unsigned value. A detour through a double, which is exact
    // only up to 2^53, would change it, and the eight 0xff bytes checked at the end would not
    // appear.
    auto answer = host.call("send_spl_token", {{"fromPubkey", from.to_base58()},
                                               {"toAddress", to.to_base58()},
                                               {"mint", mint.to_base58()},
                                               {"amount", 18446744073709551615ull},
                                               {"decimals", 6}});
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();
    auto sent = rpc.submitted();
    ASSERT_EQ(sent.size(), 1u);
    const auto& t = sent[0];
    EXPECT_EQ(answer["ok"]["signature"], t.signatures.at(0).to_base58());
    ASSERT_EQ(t.signatures.size(), 1u);
    EXPECT_TRUE(test::signature_verifies(t, 0, from));
    const auto& body = t.message.body();
    EXPECT_EQ(body.header.num_required_signatures, 1);
    ASSERT_FALSE(body.account_keys.empty());
    EXPECT_EQ(body.account_keys[0], from);

    const auto source = *transfer::get_ata(from, mint);
    // The recipient is given as a wallet address, so the tokens must go to the account derived
    // from that wallet and the mint, not to the wallet itself.
    const auto destination = *transfer::get_ata(to, mint);
    // Turns a compiled index back into its address, so the checks do not depend on how the keys
    // are sorted. An index past the end throws.
    auto key = [&](std::uint8_t i) { return body.account_keys.at(i); };
    ASSERT_EQ(body.instructions.size(), 2u);
    // Creation has to come first, because instructions run in order and the transfer needs the
    // destination account to exist.
    const auto& create = body.instructions[0];
    EXPECT_EQ(key(create.program_id_index), transfer::associated_token_program_id());
    ASSERT_EQ(create.accounts.size(), 6u);
    std::vector<tx::Address> create_accounts;
    for (auto i : create.accounts) create_accounts.push_back(key(i));
    EXPECT_EQ(create_accounts, (std::vector<tx::Address>{from, destination, to, mint, transfer::system_program_id(),
                                                         transfer::token_program_id()}));
    EXPECT_EQ(create.data, (std::vector<std::uint8_t>{1}));

    const auto& transfer_ix = body.instructions[1];
    EXPECT_EQ(key(transfer_ix.program_id_index), transfer::token_program_id());
    std::vector<tx::Address> transfer_accounts;
    for (auto i : transfer_ix.accounts) transfer_accounts.push_back(key(i));
    // Source, mint, destination, then the owner who authorises the transfer.
    EXPECT_EQ(transfer_accounts, (std::vector<tx::Address>{source, mint, destination, from}));
    EXPECT_EQ(transfer_ix.data, (std::vector<std::uint8_t>{12, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 6}));
}

TEST_F(TransferHost, BadInputAnswersItsTextAndSendsNothing) {
    use_rpc_url(rpc.url());
    const std::string good = random_address().to_base58();
    // 45 ones decode to 45 zero bytes: valid characters, but longer than the 32 bytes of an
    // address.
    const std::string long45(45, '1');
    // The digit 0 is not in the Base58 alphabet, and neither is the capital O used for the mint
    // below.
    const std::string bad_char = "0" + good.substr(1);
    struct Case {
        const char* cmd;
        json args;
        std::string expected;
    };
    // Cases with two bad addresses fix the order of checks. send_sol looks at the recipient before
    // the sender, while send_spl_token looks at the sender first. Changing either order changes
    // which text the user sees.
    const Case cases[] = {
        {"send_sol",
         {{"fromPubkey", good}, {"toAddress", long45}, {"lamports", 1}},
         "Invalid recipient address: String is the wrong size"},
        {"send_sol",
         {{"fromPubkey", bad_char}, {"toAddress", long45}, {"lamports", 1}},
         "Invalid recipient address: String is the wrong size"},
        {"send_sol",
         {{"fromPubkey", bad_char}, {"toAddress", good}, {"lamports", 1}},
         "Invalid sender address: Invalid Base58 string"},
        {"send_sol",
         {{"fromPubkey", ""}, {"toAddress", good}, {"lamports", 1}},
         "Invalid sender address: String is the wrong size"},
        {"send_spl_token",
         {{"fromPubkey", long45}, {"toAddress", bad_char}, {"mint", good}, {"amount", 1}, {"decimals", 0}},
         "Invalid sender address: String is the wrong size"},
        {"send_spl_token",
         {{"fromPubkey", good}, {"toAddress", bad_char}, {"mint", good}, {"amount", 1}, {"decimals", 0}},
         "Invalid recipient address: Invalid Base58 string"},
        {"send_spl_token",
         {{"fromPubkey", good}, {"toAddress", good}, {"mint", "O" + good.substr(1)}, {"amount", 1}, {"decimals", 0}},
         "Invalid mint address: Invalid Base58 string"},
        {"get_sol_balance", {{"pubkey", long45}}, "Invalid pubkey: String is the wrong size"},
        {"get_token_balances", {{"pubkey", bad_char}}, "Invalid pubkey: Invalid Base58 string"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(err_of(c.cmd, c.args), c.expected) << c.cmd << " " << c.args.dump();
    }
    // Addresses are parsed before the endpoint is contacted.
    EXPECT_EQ(rpc.server.request_count(), 0u);

    // A sender that is not unlocked costs one blockhash request and submits nothing.
    EXPECT_EQ(err_of("send_sol", {{"fromPubkey", good}, {"toAddress", good}, {"lamports", 1}}), "Wallet not unlocked");
    // The blockhash is fetched before the wallet is looked up, so each refused attempt adds one
    // such request.
    EXPECT_EQ(rpc.calls("getLatestBlockhash").size(), 1u);
    EXPECT_TRUE(rpc.calls("sendTransaction").empty());
    EXPECT_EQ(err_of("send_spl_token",
                     {{"fromPubkey", good}, {"toAddress", good}, {"mint", good}, {"amount", 1}, {"decimals", 0}}),
              "Wallet not unlocked");
    EXPECT_EQ(rpc.calls("getLatestBlockhash").size(), 2u);
    EXPECT_TRUE(rpc.calls("sendTransaction").empty());

    // Plain HTTP to another host is refused by every command before any request.
    use_rpc_url("http://localhost.example:1/");
    // Taken after the setting changes, so the later comparison counts only what the refused
    // commands might send.
    const std::size_t before = rpc.server.request_count();
    EXPECT_EQ(err_of("send_sol", {{"fromPubkey", good}, {"toAddress", good}, {"lamports", 1}}),
              "RPC URL must use HTTPS");
    EXPECT_EQ(err_of("send_spl_token",
                     {{"fromPubkey", good}, {"toAddress", good}, {"mint", good}, {"amount", 1}, {"decimals", 0}}),
              "RPC URL must use HTTPS");
    // The pubkey is bad as well, yet the URL error is the answer, so the URL is checked before the
    // address.
    EXPECT_EQ(err_of("get_sol_balance", {{"pubkey", long45}}), "RPC URL must use HTTPS");
    EXPECT_EQ(err_of("get_token_balances", {{"pubkey", long45}}), "RPC URL must use HTTPS");
    EXPECT_EQ(rpc.server.request_count(), before);
    // An empty setting means the default public endpoint, which passes the HTTPS check.
    use_rpc_url("");
    // A bad pubkey is used so that the command stops after the URL check and never contacts the
    // public endpoint.
    EXPECT_EQ(err_of("get_sol_balance", {{"pubkey", long45}}), "Invalid pubkey: String is the wrong size");

    // Both values are refused while the arguments are read: -1 does not fit an unsigned amount,
    // and 256 is one above the largest 8-bit value for decimals. Requiring position 0 fixes the
    // start of the message and leaves the rest open.
    EXPECT_TRUE(err_of("send_spl_token",
                       {{"fromPubkey", good}, {"toAddress", good}, {"mint", good}, {"amount", -1}, {"decimals", 0}})
                    .find("invalid args `amount`") == 0);
    EXPECT_TRUE(err_of("send_spl_token",
                       {{"fromPubkey", good}, {"toAddress", good}, {"mint", good}, {"amount", 1}, {"decimals", 256}})
                    .find("invalid args `decimals`") == 0);
}

TEST_F(TransferHost, BalancesReadBothCallsAndDropEmptyAccounts) {
    use_rpc_url(rpc.url());
    const std::string owner = random_address().to_base58();
    rpc.set_answer("getBalance", R"({"jsonrpc":"2.0","id":1,"result":{"context":{"slot":3},"value":987654321}})");
    rpc.set_answer("getTokenAccountsByOwner", R"({"jsonrpc":"2.0","id":1,"result":{"value":[
        {"pubkey":"x","account":{"data":{"parsed":{"info":{"mint":"MintA","tokenAmount":{"amount":"250","decimals":6}}}}}},
        {"pubkey":"y","account":{"data":{"parsed":{"info":{"mint":"MintB","tokenAmount":{"amount":"0","decimals":9}}}}}}
    ]}})");

    auto sol = host.call("get_sol_balance", {{"pubkey", owner}});
    EXPECT_EQ(sol["ok"], 987654321);
    auto balance_calls = rpc.calls("getBalance");
    ASSERT_EQ(balance_calls.size(), 1u);
    // The single balance is read as processed, while the combined command below asks for
    // confirmed.
    EXPECT_EQ(balance_calls[0]["params"], json::array({owner, {{"commitment", "processed"}}}));

    // The balance is answered only once the token-account request has arrived too: the two run at once.
    std::atomic<bool> overlapped{false};
    rpc.before_answer("getBalance", [&] {
        // Waits at most 300 times 10 ms, about three seconds. If the host made its calls one after
        // the other, the second would not arrive in that time; the balance would then be answered
        // anyway and the check below would fail rather than hang.
        for (int i = 0; i < 300 && !overlapped; ++i) {
            if (!rpc.calls("getTokenAccountsByOwner").empty()) overlapped = true;
            if (!overlapped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // The raw text is kept, not parsed JSON, so that the order of members and the absence of a
    // symbol are checked too.
    auto text = host.wait_answer_text(host.send("get_token_balances", {{"pubkey", owner}}));
    EXPECT_TRUE(overlapped);
    // The hook refers to a local of this test, so it is removed once it has served its purpose.
    rpc.before_answer("getBalance", nullptr);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find(R"("ok":{"sol_lamports":987654321,"tokens":[{"mint":"MintA","amount":"250","decimals":6}]})"),
              std::string::npos)
        << *text;
    balance_calls = rpc.calls("getBalance");
    // One from get_sol_balance and one from get_token_balances; the second entry is the one with
    // the confirmed commitment.
    ASSERT_EQ(balance_calls.size(), 2u);
    EXPECT_EQ(balance_calls[1]["params"], json::array({owner, {{"commitment", "confirmed"}}}));
    auto account_calls = rpc.calls("getTokenAccountsByOwner");
    ASSERT_EQ(account_calls.size(), 1u);
    EXPECT_EQ(account_calls[0]["params"], json::array({owner,
                                                       {{"programId", "TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA"}},
                                                       {{"commitment", "confirmed"}, {"encoding", "jsonParsed"}}}));

    // A failed token-account read leaves no tokens; a failed balance read is the answer.
    rpc.set_answer("getTokenAccountsByOwner", R"({"jsonrpc":"2.0","id":1,"error":{"message":"busy","code":-1}})", 500);
    EXPECT_EQ(host.call("get_token_balances", {{"pubkey", owner}})["ok"],
              json::parse(R"({"sol_lamports":987654321,"tokens":[]})"));
    // An answer with neither result nor error is not a failure; the balance reads as 0.
    rpc.set_answer("getBalance", R"({"jsonrpc":"2.0","id":1})");
    EXPECT_EQ(host.call("get_sol_balance", {{"pubkey", owner}})["ok"], 0);
    // A negative balance also reads as 0, with the token-account call still failing from the
    // override above.
    rpc.set_answer("getBalance", R"({"jsonrpc":"2.0","id":1,"result":{"value":-3}})");
    EXPECT_EQ(host.call("get_token_balances", {{"pubkey", owner}})["ok"],
              json::parse(R"({"sol_lamports":0,"tokens":[]})"));
    rpc.set_answer("getBalance", R"({"jsonrpc":"2.0","id":1,"error":{"message":"slow","code":-2}})");
    // Both calls fail by now, and the balance's error is the one reported.
    EXPECT_EQ(err_of("get_token_balances", {{"pubkey", owner}}), R"(RPC error: {"code":-2,"message":"slow"})");
}

}  // namespace
}  // namespace quindarex
