/*
 * Runs the stream client against a scripted TLS server on the loopback address and checks what
 * crosses the wire and what the caller sees. Scripts are queued before connecting and used up one
 * per connection in order, so the position of a script decides which attempt it shapes. A first
 * connect hands its failure to the caller, while a connection lost later is redialled after a
 * backoff and reported through the status receiver. The server and the worker run beside the test
 * thread, so tests wait for a count of frames, connections or queued messages before they compare.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "sdk/stream/stream_client.hpp"
#include "tests/sdk/stream/fixture.hpp"

namespace quindarex::test {
namespace {

namespace sp = stream_protocol;
using namespace std::chrono_literals;
using quindarex_sdk::stream::StreamConnection;
using quindarex_sdk::stream::StreamConnectionStatus;
using quindarex_sdk::stream::StreamTiming;

// Returns the outcome of the first connect as a Result, so a test can check either the live
// connection or the error text. The default configure is the one tests rebuild with
// sample_configure() when they compare recorded frames.
Result<StreamConnection> connect(Runtime& rt, const quindarex_sdk::stream::StreamClient& client,
                                 quindarex_sdk::stream::StreamConfigure configure = sample_configure()) {
    return connect_now(rt.executor(), client, std::move(configure));
}

// The configure is read before hello_ok is sent, and nothing is sent if that read fails. The
// client therefore reports Connected and then Disconnected for a connection served by this script.
void hello_then_drop(FakeStreamConnection& c) {
    if (!c.read_text()) return;
    c.send_text(FakeStreamServer::hello_ok_text());
    c.drop();
}

// Takes the configure but never answers it, so the attempt fails before Connected is reported. The
// server still records the configure, and tests that index into frames() must count it.
void drop_after_configure(FakeStreamConnection& c) {
    c.read_text();
    c.drop();
}

// Member order matters: fake takes the address of identity, so identity must be built first.
// Destruction runs in reverse, which ends the runtime before the server and the server before its
// identity.
struct StreamWorker : ::testing::Test {
    TlsIdentity identity = stream_chain().identity();
    FakeStreamServer fake{&identity};
    Runtime rt{2};
};

TEST_F(StreamWorker, HandshakeAddsOnlyTheKeyHeaderThenConfiguresAndReportsConnected) {
    // A tab and bytes above 0x7F are valid in a header value.
    std::string key = "key-\t-\xC3\xA9";
    auto conn = connect(rt, client_for(fake, key));
    ASSERT_TRUE(conn.ok()) << conn.error();

    auto upgrades = fake.upgrades();
    ASSERT_EQ(upgrades.size(), 1u);
    EXPECT_EQ(upgrades[0].target, "/v1/ws");
    // Comparing the whole set of names makes an additional header fail the test as well as a
    // missing one.
    std::set<std::string> names;
    for (const auto& [k, v] : upgrades[0].headers) names.insert(k);
    EXPECT_EQ(names, (std::set<std::string>{"Host", "Upgrade", "Connection", "Sec-WebSocket-Key",
                                            "Sec-WebSocket-Version", "x-api-key"}));
    EXPECT_EQ(upgrades[0].header("x-api-key"), key);
    EXPECT_EQ(upgrades[0].header("Host"), "127.0.0.1:" + std::to_string(fake.port()));

    // The server records frames on its own side, so connect() returning is not enough to read
    // frames()[0] yet.
    ASSERT_TRUE(fake.wait_for_frames(1));
    EXPECT_EQ(fake.frames()[0], encode(configure_message(sample_configure())));
    EXPECT_TRUE(fake.frames()[0].starts_with(R"({"type":"configure","wallet_pubkeys":["Wallet1)"));

    // connect() has already waited for hello_ok, yet the message is still delivered as the first
    // one the caller receives.
    auto hello = within(rt.executor(), conn->recv(asio::use_awaitable));
    ASSERT_TRUE(hello.has_value());
    EXPECT_TRUE(std::holds_alternative<sp::server::HelloOk>(*hello));
    auto status = conn->take_status_receiver();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(take(rt.executor(), *status), StreamConnectionStatus::Connected);
    // The status receiver can be taken once; a second request gives an empty optional.
    EXPECT_FALSE(conn->take_status_receiver().has_value());
}

TEST_F(StreamWorker, EachFailureBeforeHelloOkEndsTheFirstConnectWithItsText) {
    struct Case {
        const char* name;
        FakeStreamServer::Script script;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"error message",
         [](FakeStreamConnection& c) {
             c.read_text();
             c.send_text(R"({"type":"error","code":"bad_key","message":"unknown api key"})");
             c.read_until_closed();
         },
         "protocol error: expected hello_ok after configure, got: server error [bad_key]: unknown api key"},
        {"other message",
         [](FakeStreamConnection& c) {
             c.read_text();
             // The keys are sent with server_time_ms first, but the expected error shows type
             // first. The text is therefore encoded again from the parsed message, not copied from
             // the frame.
             c.send_text(R"({"server_time_ms":5,"type":"pong"})");
             c.read_until_closed();
         },
         R"(protocol error: expected hello_ok after configure, got: unexpected message: {"type":"pong","server_time_ms":5})"},
        {"close frame",
         [](FakeStreamConnection& c) {
             c.read_text();
             c.send_close();
         },
         "protocol error: socket closed before hello_ok"},
        {"end of stream", drop_after_configure, "protocol error: socket ended before hello_ok"},
        {"binary frame",
         [](FakeStreamConnection& c) {
             c.read_text();
             c.send_binary("\x01\x02");
             c.read_until_closed();
         },
         "protocol error: received non-text frame before hello_ok"},
        {"refused upgrade", nullptr, "websocket error: HTTP error: 401 Unauthorized"},
    };
    // A fresh client is made for each case. The six cases and the two hang-ups below dial once
    // each, which gives the 8 connections counted after both loops.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The refused upgrade has a null script because no WebSocket session is ever opened for
        // one to run in.
        if (c.script) {
            fake.push_script(c.script);
        } else {
            // The HTTP status is set on the server instead of queuing a script, since a script
            // left in the queue would be used by a later case.
            fake.answer_next_upgrade_with(401);
        }
        auto conn = connect(rt, client_for(fake));
        ASSERT_FALSE(conn.ok());
        EXPECT_EQ(conn.error(), c.expected);
    }
    // A server that hangs up sends no answer: the read error is reported, never an HTTP status.
    for (int when : {FakeStreamServer::kHangUpAfterTls, FakeStreamServer::kHangUpAfterRequest}) {
        SCOPED_TRACE(when);
        fake.hang_up_next(when);
        auto conn = connect(rt, client_for(fake));
        ASSERT_FALSE(conn.ok());
        EXPECT_TRUE(conn.error().starts_with("websocket error: ")) << conn.error();
        EXPECT_EQ(conn.error().find("HTTP error"), std::string::npos) << conn.error();
    }
    // Not one failed first connection was retried.
    EXPECT_EQ(fake.connections(), cases.size() + 2);

    fake.push_script([](FakeStreamConnection& c) {
        c.read_text();
        // The text frame arrives intact, so the failure comes from parsing and carries the json
        // error prefix instead of the protocol error one. The parser's own wording after the
        // prefix is not compared.
        c.send_text("{not json");
        c.read_until_closed();
    });
    auto bad_json = connect(rt, client_for(fake));
    ASSERT_FALSE(bad_json.ok());
    EXPECT_TRUE(bad_json.error().starts_with("json error: ")) << bad_json.error();
}

TEST_F(StreamWorker, APingBeforeHelloOkIsAnsweredAndTheWaitGoesOn) {
    fake.push_script([](FakeStreamConnection& c) {
        c.read_text();
        // The ping goes out between the configure and hello_ok, so the client meets it while still
        // waiting for the handshake to finish.
        c.send_ping("probe");
        c.send_text(FakeStreamServer::hello_ok_text());
        c.read_until_closed();
    });
    auto conn = connect(rt, client_for(fake));
    ASSERT_TRUE(conn.ok()) << conn.error();
    // The connect can return before the server has read the pong, so this polls for up to 500
    // times 10 ms, or 5 seconds.
    for (int i = 0; i < 500 && fake.pongs_received() == 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(fake.pongs_received(), 1u);
}

TEST_F(StreamWorker, AKeyWithALineFeedFailsBeforeAnyTraffic) {
    // A line feed would end the header line and turn the rest of the key into a second header. The
    // value is checked before dialling, hence the connection count of 0.
    auto conn = connect(rt, client_for(fake, "key\nx-injected: 1"));
    ASSERT_FALSE(conn.ok());
    EXPECT_EQ(conn.error(), "invalid api-key header: failed to parse header value");
    EXPECT_EQ(fake.connections(), 0u);
}

TEST_F(StreamWorker, AFailingStrategyStartsNoWorker) {
    auto c = sample_configure();
    // Emptying the strategy is enough to fail the check, which also means the sample configure has
    // no deadline_timeout_sec above 0 that would satisfy it instead.
    c.strategy = {};
    auto conn = connect(rt, client_for(fake), c);
    ASSERT_FALSE(conn.ok());
    EXPECT_EQ(conn.error(),
              "protocol error: at least one of strategy.target_profit_pct, strategy.stop_loss_pct, "
              "strategy.trailing_stop_pct, or deadline_timeout_sec must be > 0");
    EXPECT_EQ(fake.connections(), 0u);
}

TEST_F(StreamWorker, BackoffDoublesToTwoSecondsAndResetsAfterAConnectionThatHeld) {
    std::mutex m;
    std::vector<long> delays;
    StreamTiming timing;
    // The delays expected below add up to 7200 ms; divided by 50 that is 144 ms of waiting. The
    // callback gets the undivided values, so the two-second cap shows up as 2000.
    timing.backoff_divisor = 50;
    // Every connection that reached hello_ok counts as one that held.
    timing.stable_connection = 0ms;
    timing.on_backoff = [&](std::chrono::milliseconds d) {
        // The callback runs in the worker while the test thread may be reading delays, so both
        // sides take the mutex.
        std::lock_guard lk(m);
        delays.push_back(static_cast<long>(d.count()));
    };
    fake.push_script(hello_then_drop);
    // With the first drop having caused 100, these six failures cause 200, 400, 800, 1600, 2000
    // and 2000. The next script reaches hello_ok again, so its drop starts over at 100.
    for (int i = 0; i < 6; ++i) fake.push_script(drop_after_configure);
    fake.push_script(hello_then_drop);
    auto conn = connect(rt, client_for(fake, "k", timing));
    ASSERT_TRUE(conn.ok()) << conn.error();
    auto status = conn->take_status_receiver();
    std::vector<StreamConnectionStatus> seen;
    for (int i = 0; i < 4; ++i) seen.push_back(take(rt.executor(), *status).value_or(StreamConnectionStatus{}));
    using S = StreamConnectionStatus;
    // The six attempts that ended before hello_ok leave no trace here: status changes are
    // published for connections that got through the handshake.
    EXPECT_EQ(seen, (std::vector<S>{S::Connected, S::Disconnected, S::Connected, S::Disconnected}));
    // The ninth dial comes after the eighth backoff, so reaching it means that eight delays have
    // been recorded. Further reconnects may add more, which is why the size check is a lower bound
    // and the comparison stops at eight.
    ASSERT_TRUE(fake.wait_for_connections(9));
    std::lock_guard lk(m);
    ASSERT_GE(delays.size(), 8u);
    EXPECT_EQ(std::vector<long>(delays.begin(), delays.begin() + 8),
              (std::vector<long>{100, 200, 400, 800, 1600, 2000, 2000, 100}));
}

TEST_F(StreamWorker, AServerThatDropsRightAfterHelloOkIsDialledWithGrowingGaps) {
    std::mutex m;
    std::vector<long> delays;
    StreamTiming timing;
    timing.backoff_divisor = 50;
    // Unlike the backoff test above, stable_connection keeps its default here. A connection
    // dropped right after hello_ok is then too short to count as one that held, and the delay
    // keeps doubling.
    timing.on_backoff = [&](std::chrono::milliseconds d) {
        std::lock_guard lk(m);
        delays.push_back(static_cast<long>(d.count()));
    };
    // The default script serves connections that find no queued script, so each redial meets the
    // same drop.
    fake.set_default_script(hello_then_drop);
    auto conn = connect(rt, client_for(fake, "k", timing));
    ASSERT_TRUE(conn.ok()) << conn.error();
    // Seven dials have six gaps between them. If hello_ok alone reset the backoff, all six would
    // be 100.
    ASSERT_TRUE(fake.wait_for_connections(7));
    std::lock_guard lk(m);
    ASSERT_GE(delays.size(), 6u);
    EXPECT_EQ(std::vector<long>(delays.begin(), delays.begin() + 6),
              (std::vector<long>{100, 200, 400, 800, 1600, 2000}));
}

TEST_F(StreamWorker, MessagesSentWhileDownFollowTheNextConfigureInOrderAndUpdatesAreFoldedIn) {
    StreamTiming timing;
    timing.backoff_divisor = 10;
    fake.push_script(hello_then_drop);
    // This failed attempt sits between the drop and the recovery, so the test also shows that
    // queued messages survive an attempt that never reaches hello_ok.
    fake.push_script(drop_after_configure);
    auto conn = connect(rt, client_for(fake, "k", timing));
    ASSERT_TRUE(conn.ok()) << conn.error();
    auto status = conn->take_status_receiver();
    ASSERT_EQ(take(rt.executor(), *status), StreamConnectionStatus::Connected);
    // Waiting for Disconnected puts the two sends below after the loss of the first connection, so
    // they have to be queued.
    ASSERT_EQ(take(rt.executor(), *status), StreamConnectionStatus::Disconnected);

    auto sender = conn->sender();
    ASSERT_TRUE(sender.update_wallets({"Wallet2"}).ok());
    ASSERT_TRUE(sender.request_exit_signal_by_id(9, 150).ok());
    ASSERT_EQ(take(rt.executor(), *status), StreamConnectionStatus::Connected);
    ASSERT_TRUE(fake.wait_for_frames(5));

    auto frames = fake.frames();
    auto latest = sample_configure();
    latest.wallet_pubkeys = {"Wallet2"};
    // Connect-time configure, the attempt that failed, then the one after which the queued messages follow.
    ASSERT_EQ(frames.size(), 5u);
    // frames[1] is left unchecked, since its configure may be built before or after the wallet
    // update is taken in. By the third attempt the update must be there.
    EXPECT_EQ(frames[2], encode(configure_message(latest)));
    // The update is sent as its own message too, although the configure before it already carries
    // the new wallets: folding it in does not remove it from the queue.
    EXPECT_EQ(frames[3], encode(sp::client::UpdateWallets{{"Wallet2"}}));
    EXPECT_EQ(frames[4], encode(sp::client::RequestExitSignal{9, std::nullopt, 150}));
}

TEST_F(StreamWorker, UpdatesSentWhileConnectedReachTheConfigureOfTheNextConnection) {
    StreamTiming timing;
    timing.backoff_divisor = 10;
    fake.push_script([](FakeStreamConnection& c) {
        c.read_text();
        c.send_text(FakeStreamServer::hello_ok_text());
        // These two reads take the strategy and the watch-wallet updates before the drop, so both
        // were sent on the live connection and not held back for the next one.
        c.read_text();
        c.read_text();
        c.drop();
    });
    auto conn = connect(rt, client_for(fake, "k", timing));
    ASSERT_TRUE(conn.ok()) << conn.error();
    sp::StrategyConfigMsg replaced;
    replaced.stop_loss_pct = 3;
    std::vector<sp::WatchWalletEntryMsg> watch{{"Watch1", std::nullopt}};
    ASSERT_TRUE(conn->sender().send(sp::client::UpdateStrategy{replaced}).ok());
    ASSERT_TRUE(conn->sender().update_watch_wallets(watch).ok());
    ASSERT_TRUE(fake.wait_for_frames(4));
    auto latest = sample_configure();
    // The update replaces the whole strategy instead of merging into it, so fields left unset in
    // replaced are unset in the next configure as well.
    latest.strategy = replaced;
    latest.watch_wallets = watch;
    // Frame 0 is the first configure, frames 1 and 2 are the updates, and frame 3 is the configure
    // of the second connection.
    EXPECT_EQ(fake.frames()[3], encode(configure_message(latest)));
}

TEST_F(StreamWorker, DroppingEverySenderSendsACloseFrameAndEndsTheStatusReceiver) {
    auto conn = connect(rt, client_for(fake));
    ASSERT_TRUE(conn.ok()) << conn.error();
    // The receiver is taken out before the connection is destroyed and keeps working afterwards,
    // which is how the shutdown can be observed.
    auto status = conn->take_status_receiver();
    ASSERT_EQ(take(rt.executor(), *status), StreamConnectionStatus::Connected);
    { StreamConnection gone = std::move(conn).value(); }
    EXPECT_EQ(take(rt.executor(), *status), StreamConnectionStatus::Disconnected);
    // An empty optional marks the end of the statuses. Without it, a loop reading them would wait
    // forever after the last Disconnected.
    EXPECT_EQ(within(rt.executor(), status->recv(asio::use_awaitable)), std::nullopt);
    ASSERT_TRUE(fake.wait_for_closes(1));
    EXPECT_EQ(fake.close_codes(), std::vector<int>{0});
}

TEST_F(StreamWorker, TheLowLaneDropsThe65thUnreadPnlUpdateWhileOtherMessagesArrive) {
    fake.push_script([](FakeStreamConnection& c) {
        c.read_text();
        c.send_text(FakeStreamServer::hello_ok_text());
        // Six more than the lane holds: 64 are kept and ids 65 to 70 are dropped.
        for (int id = 1; id <= 70; ++id) {
            sp::server::PnlUpdate p;
            p.position_id = static_cast<std::uint64_t>(id);
            c.send_text(sp::encode_server_message(p));
        }
        sp::server::BalanceUpdate b;
        b.wallet_pubkey = "Wallet1";
        b.mint = "Mint1";
        c.send_text(sp::encode_server_message(b));
        c.read_until_closed();
    });
    auto conn = connect(rt, client_for(fake));
    ASSERT_TRUE(conn.ok()) << conn.error();
    // into_lanes takes over the connection, so conn must not be used after this. Nothing is read
    // until the lanes have filled, which makes the number of drops predictable.
    auto lanes = std::move(conn).value().into_lanes(64);
    // Waits until the router has placed everything: hello_ok, 64 updates and the balance.
    for (int i = 0; i < 1000 && lanes.waiting() < 66; ++i) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(lanes.waiting(), 66u);

    auto first = within(rt.executor(), lanes.next());
    auto second = within(rt.executor(), lanes.next());
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(std::holds_alternative<sp::server::HelloOk>(*first));
    // The balance was sent after the 70 updates but comes out before them, because the low lane is
    // served after the others.
    EXPECT_TRUE(std::holds_alternative<sp::server::BalanceUpdate>(*second));
    // Ids 1 to 64 in order show that a full lane refuses the newcomer and keeps what it already
    // holds.
    for (std::uint64_t id = 1; id <= 64; ++id) {
        auto m = within(rt.executor(), lanes.next());
        ASSERT_TRUE(m && std::holds_alternative<sp::server::PnlUpdate>(*m));
        EXPECT_EQ(std::get<sp::server::PnlUpdate>(*m).position_id, id);
    }
    EXPECT_EQ(lanes.waiting(), 0u);
}

TEST_F(StreamWorker, AFloodOfTicksStaysBoundedAndAnExitSignalBehindItGoesFirst) {
    constexpr int kTicks = 20000;
    fake.push_script([](FakeStreamConnection& c) {
        c.read_text();
        c.send_text(FakeStreamServer::hello_ok_text());
        for (int i = 0; i < kTicks; ++i) {
            sp::server::TradeTick t;
            t.position_id = 1;
            c.send_text(sp::encode_server_message(t));
        }
        sp::server::ExitSignalWithTx exit;
        exit.position_id = 1;
        exit.unsigned_tx_b64 = "AQ==";
        c.send_text(sp::encode_server_message(exit));
        c.read_until_closed();
    });
    auto conn = connect(rt, client_for(fake));
    ASSERT_TRUE(conn.ok()) << conn.error();
    auto lanes = std::move(conn).value().into_lanes(64);
    // Nothing is read meanwhile: every message is either queued or dropped, and only ticks are dropped.
    auto routed = [&] { return lanes.waiting() + lanes.drops().market.load(); };
    // The sum of queued and dropped reaches 20002 once the ticks, hello_ok and the exit signal
    // have been placed. Waiting on waiting() alone would stop at 66, possibly with ticks still
    // arriving.
    for (int i = 0; i < 3000 && routed() < kTicks + 2u; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(routed(), kTicks + 2u);
    // 64 ticks fill their lane and the two other messages wait beside it, so 19936 ticks were
    // dropped.
    EXPECT_EQ(lanes.waiting(), 64u + 2u);
    // Drops are counted per kind, so a flood of ticks must leave the pnl counter alone.
    EXPECT_EQ(lanes.drops().pnl.load(), 0u);

    auto first = within(rt.executor(), lanes.next());
    auto second = within(rt.executor(), lanes.next());
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(std::holds_alternative<sp::server::HelloOk>(*first));
    // The exit signal was sent last but overtakes the 64 ticks still waiting.
    EXPECT_TRUE(std::holds_alternative<sp::server::ExitSignalWithTx>(*second));
}

TEST_F(StreamWorker, ASilentServerAndAHalfOpenLinkBothEndInAReconnect) {
    StreamTiming timing;
    timing.backoff_divisor = 10;
    timing.handshake_timeout = 500ms;
    timing.keepalive = 150ms;
    // Upgrade accepted, then nothing: neither hello_ok nor pongs.
    auto silent = [](FakeStreamConnection& c) { c.stay_silent(); };
    auto half_open = [](FakeStreamConnection& c) {
        c.read_text();
        c.send_text(FakeStreamServer::hello_ok_text());
        c.stay_silent();
    };
    // The order gives one connection that drops, one that stalls before hello_ok and one that
    // stalls after it. The fourth falls to the default script, which answers pings.
    fake.push_script(hello_then_drop);
    fake.push_script(silent);
    fake.push_script(half_open);
    auto conn = connect(rt, client_for(fake, "k", timing));
    ASSERT_TRUE(conn.ok()) << conn.error();
    auto status = conn->take_status_receiver();
    using S = StreamConnectionStatus;
    std::vector<S> seen;
    for (int i = 0; i < 5; ++i) seen.push_back(take(rt.executor(), *status).value_or(S{}));
    // The silent second connection hits the 500 ms handshake limit and publishes nothing. The
    // third reports Connected, then Disconnected once its pings go unanswered.
    EXPECT_EQ(seen, (std::vector<S>{S::Connected, S::Disconnected, S::Connected, S::Disconnected, S::Connected}));
    EXPECT_EQ(fake.connections(), 4u);
    // A peer that answers the pings keeps its connection.
    std::size_t pings = fake.pings_received();
    // Four more pings at 150 ms intervals take about 600 ms. The connection count must still be 4
    // afterwards, so answered pings cause no reconnect.
    for (int i = 0; i < 500 && fake.pings_received() < pings + 4; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_GE(fake.pings_received(), pings + 4);
    EXPECT_EQ(fake.connections(), 4u);
}

TEST_F(StreamWorker, AFirstConnectToASilentServerTimesOut) {
    StreamTiming timing;
    timing.handshake_timeout = 300ms;
    // Silence on a later connection leads to a redial, but on the first one it is returned to the
    // caller as an error when the 300 ms run out.
    fake.push_script([](FakeStreamConnection& c) { c.stay_silent(); });
    auto conn = connect(rt, client_for(fake, "k", timing));
    ASSERT_FALSE(conn.ok());
    EXPECT_EQ(conn.error(), "websocket error: timed out before hello_ok");
}

}  // namespace
}  // namespace quindarex::test
