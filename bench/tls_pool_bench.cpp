// Round trip of one small GET to a loopback TLS server: through the shared connection pool, and with a
// fresh connection (TCP and TLS handshake) for every request.
#include <benchmark/benchmark.h>

#include "core/runtime/runtime.hpp"
#include "tests/support/tls_server.hpp"
#include "tls/client_config.hpp"

namespace {

using namespace quindarex;

struct Fixture {
    test::TestCert root = test::make_cert(test::CertOptions::authority("Bench Root"));
    test::TestCert leaf = test::make_cert(test::CertOptions::server("bench.test", {"bench.test"}), &root);
    test::TlsServer server{test::TlsIdentity{leaf, {}}};
    Runtime rt{2};

    std::unique_ptr<tls::HttpClient> client(bool fresh) {
        tls::ClientConfig c;
        c.anchors_pem = root.cert_pem;
        c.pinned_hosts = {"bench.test"};
        c.pins = {test::openssl_spki_pin(leaf)};
        c.resolve = {server.resolve_entry("bench.test")};
        c.use_proxy_environment = false;
        c.fresh_connection_each_request = fresh;
        return std::move(tls::make_client(std::move(c))).value();
    }
};

Fixture& fixture() {
    static Fixture* f = new Fixture();
    return *f;
}

void round_trips(benchmark::State& state, bool fresh) {
    auto& f = fixture();
    auto client = f.client(fresh);
    std::string url = f.server.url_for("bench.test", "/v1/ping");
    auto once = [](tls::HttpClient& c, std::string url) -> Task<bool> {
        tls::HttpRequest r;
        r.url = std::move(url);
        auto res = co_await c.send(std::move(r));
        co_return res.ok() && res->status == 200;
    };
    for (auto _ : state) {
        if (!run_blocking(f.rt.executor(), once(*client, url))) {
            state.SkipWithError("request failed");
            break;
        }
    }
}

void BM_PooledConnection(benchmark::State& state) { round_trips(state, false); }
void BM_FreshConnectionEachTime(benchmark::State& state) { round_trips(state, true); }

BENCHMARK(BM_PooledConnection)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FreshConnectionEachTime)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
