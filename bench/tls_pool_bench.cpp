// Round trip of one small GET to a loopback TLS server: through the shared connection pool against a
// fresh connection (TCP and TLS handshake) for every request.
#include <benchmark/benchmark.h>

#include "bench/paired_ratio.hpp"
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

// Wall time: the exchange runs on the client's network thread and the server's, not on this one.
void BM_PooledOverFreshConnection(benchmark::State& state) {
    auto& f = fixture();
    auto pooled = f.client(false);
    auto fresh = f.client(true);
    const std::string url = f.server.url_for("bench.test", "/v1/ping");
    auto once = [](tls::HttpClient& c, std::string url) -> Task<bool> {
        tls::HttpRequest r;
        r.url = std::move(url);
        auto res = co_await c.send(std::move(r));
        co_return res.ok() && res->status == 200;
    };
    auto via_pool = [&] { return run_blocking(f.rt.executor(), once(*pooled, url)); };
    auto via_fresh = [&] { return run_blocking(f.rt.executor(), once(*fresh, url)); };
    for (auto _ : state) {
        // The goal: the pool wins, by the handshake it saves.
        bench::report(state, bench::measure_pair<bench::WallClock>(40, 10, via_pool, via_fresh), "pooled", "fresh",
                      1.0);
    }
}
BENCHMARK(BM_PooledOverFreshConnection)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
