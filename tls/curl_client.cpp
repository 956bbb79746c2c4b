#include <curl/curl.h>
#include <openssl/ssl.h>

#include <atomic>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "tls/client_config.hpp"
#include "tls/curl_library.hpp"
#include "tls/pending_completion.hpp"
#include "tls/pinning.hpp"
#include "tls/transport_cause.hpp"
#include "tls/url_redact.hpp"

namespace quindarex::tls {

namespace {

bool valid_header_name(std::string_view n) {
    if (n.empty()) return false;
    for (unsigned char c : n) {
        bool token = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                     std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
        if (!token) return false;
    }
    return true;
}

bool valid_header_value(std::string_view v) {
    for (unsigned char c : v) {
        if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    }
    return true;
}

std::string trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return "";
    auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

// Easy handles of finished requests, kept for the next ones: a new handle's allocation and set-up, and its
// release, cost more than the whole of a small request on a kept connection. A kept handle is reset to its
// defaults when it comes back, so the next request finds it as a new one would be.
class EasyPool {
public:
    explicit EasyPool(const CurlLibrary& curl) : curl_(curl) {}
    ~EasyPool() {
        for (CURL* e : idle_) curl_.easy_cleanup(e);
    }
    EasyPool(const EasyPool&) = delete;
    EasyPool& operator=(const EasyPool&) = delete;

    // A handle with every option at its default; null when none can be made.
    CURL* take() {
        {
            std::lock_guard lk(m_);
            if (!idle_.empty()) {
                CURL* e = idle_.back();
                idle_.pop_back();
                return e;
            }
        }
        return curl_.easy_init();
    }
    // Takes back a handle that is in no multi handle.
    void give(CURL* e) {
        curl_.easy_reset(e);
        {
            std::lock_guard lk(m_);
            if (idle_.size() < kKept) {
                idle_.push_back(e);
                return;
            }
        }
        curl_.easy_cleanup(e);
    }

private:
    // As many as requests usually run at once; a burst beyond them makes and frees handles of its own.
    static constexpr std::size_t kKept = 8;
    const CurlLibrary& curl_;
    std::mutex m_;
    std::vector<CURL*> idle_;
};

// One request in flight; owned by the network thread once handed over.
struct Transfer {
    const CurlLibrary* curl = nullptr;
    EasyPool* pool = nullptr;
    std::uint64_t id = 0;
    CURL* easy = nullptr;
    curl_slist* header_list = nullptr;
    HttpRequest request;
    HttpResponse response;
    std::string host;  // the URL's host, for the certificate check
    const PinningVerifier* verifier = nullptr;
    bool pin_failed = false;
    bool head_complete = false;   // the final status line and all its headers have arrived
    bool body_too_large = false;  // the body grew beyond the request's cap and the transfer was stopped
    char errbuf[CURL_ERROR_SIZE] = {0};
    std::unique_ptr<PendingCompletion> waiter;

    ~Transfer() {
        if (easy) pool->give(easy);
        if (header_list) curl->slist_free_all(header_list);
    }

    void complete(boost::system::error_code ec, HttpResult r) {
        if (waiter) waiter->complete(ec, std::move(r));
    }
};

size_t on_body(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // Stopping here, before appending, keeps memory bounded by the cap whatever the peer sends.
    if (size * n > t->request.max_body_bytes - t->response.body.size()) {
        t->body_too_large = true;
        return 0;
    }
    t->response.body.append(data, size * n);
    return size * n;
}

size_t on_header(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line(data, size * n);
    if (line.starts_with("HTTP/")) {
        // A new status line (after 100 Continue, say) starts the header list over.
        t->response.headers.clear();
    } else if (line == "\r\n" || line == "\n") {
        // The blank line ends a header block; only a final status (not 1xx) makes it the response's head.
        long status = 0;
        t->curl->easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200) t->head_complete = true;
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        t->response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    return size * n;
}

int on_verify(X509_STORE_CTX* ctx, void* arg) {
    auto* t = static_cast<Transfer*>(arg);
    auto outcome = t->verifier->verify(ctx, t->host);
    if (outcome == PinningVerifier::Outcome::pin_failure) t->pin_failed = true;
    return outcome == PinningVerifier::Outcome::accepted ? 1 : 0;
}

CURLcode on_ssl_ctx(CURL*, void* sslctx, void* user) {
    auto* t = static_cast<Transfer*>(user);
    auto* ctx = static_cast<SSL_CTX*>(sslctx);
    // Only the compiled-in anchors are trusted, whatever libcurl loaded by default.
    SSL_CTX_set1_cert_store(ctx, t->verifier->store());
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(ctx, TLS1_3_VERSION);
    // The callback's transfer is the one that opened the connection; a later handshake on a reused
    // connection would be verified through a transfer that has ended.
    SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION);
    SSL_CTX_set_cert_verify_callback(ctx, on_verify, t);
    return CURLE_OK;
}

// What the cancellation hook of an awaiting task may reach even while the client is going away.
struct Wakeup {
    const CurlLibrary* curl = nullptr;
    std::mutex m;
    bool stopping = false;
    CURLM* multi = nullptr;
    std::vector<std::uint64_t> cancels;
};

class CurlClient : public HttpClient {
public:
    CurlClient(const CurlLibrary& curl, ClientConfig config, StorePtr store)
        : curl_(curl), config_(std::move(config)), verifier_(std::move(store), config_.pinned_hosts, config_.pins) {
        wakeup_->curl = &curl_;
    }

    ~CurlClient() override { shutdown(); }

    Result<void> start() {
        multi_ = curl_.multi_init();
        if (!multi_) return err("curl_multi_init failed");
        wakeup_->multi = multi_;
        curl_.multi_setopt(multi_, CURLMOPT_MAXCONNECTS, 64L);
        for (const auto& r : config_.resolve) resolve_ = curl_.slist_append(resolve_, r.c_str());
        thread_ = std::thread([this] { run(); });
        return ok();
    }

    Task<HttpResult> send(HttpRequest request) override {
        auto t = std::make_unique<Transfer>();
        if (auto prep = prepare(*t, std::move(request)); !prep.ok()) co_return std::move(prep).take_error();
        auto result = co_await asio::async_initiate<decltype(asio::use_awaitable),
                                                    void(boost::system::error_code, std::unique_ptr<HttpResult>)>(
            [this, &t](auto handler) { submit(std::move(t), std::move(handler)); }, asio::use_awaitable);
        co_return std::move(*result);
    }

private:
    Result<void> prepare(Transfer& t, HttpRequest req) {
        t.curl = &curl_;
        t.pool = &pool_;
        t.request = std::move(req);
        t.verifier = &verifier_;
        for (const auto& [name, value] : t.request.headers) {
            if (!valid_header_name(name)) return err("invalid HTTP header name");
            if (!valid_header_value(value)) return err("invalid HTTP header value");
            // "Name;" is libcurl's way to send a header with an empty value ("Name:" would remove it).
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            t.header_list = curl_.slist_append(t.header_list, line.c_str());
        }
        // Bodies go out at once instead of after a 100-continue round trip.
        t.header_list = curl_.slist_append(t.header_list, "Expect:");

        {
            CURLU* u = curl_.url();
            if (!u) return err("out of memory");
            // Parsed without guessing a scheme: libcurl would send a URL without one as plain HTTP.
            CURLUcode rc = curl_.url_set(u, CURLUPART_URL, t.request.url.c_str(), 0);
            if (rc != CURLUE_OK) {
                curl_.url_cleanup(u);
                return err(std::string("URL rejected: ") + curl_.url_strerror(rc));
            }
            char* host = nullptr;
            if (curl_.url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host) t.host = host;
            curl_.free(host);
            curl_.url_cleanup(u);
        }

        CURL* e = pool_.take();
        if (!e) return err("curl_easy_init failed");
        t.easy = e;
        curl_.easy_setopt(e, CURLOPT_URL, t.request.url.c_str());
        curl_.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config_.connect_timeout.count()));
        curl_.easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(config_.request_timeout.count()));
        curl_.easy_setopt(e, CURLOPT_HTTPHEADER, t.header_list);
        curl_.easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf);
        curl_.easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
        curl_.easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_.easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
        curl_.easy_setopt(e, CURLOPT_HEADERDATA, &t);
        // A proxy's answer to CONNECT is not the response: its headers must not end the head.
        curl_.easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        curl_.easy_setopt(e, CURLOPT_PRIVATE, &t);

        curl_.easy_setopt(e, CURLOPT_SSLVERSION,
                          static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_3));
        curl_.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_.easy_setopt(e, CURLOPT_CAINFO, nullptr);
        curl_.easy_setopt(e, CURLOPT_CAPATH, nullptr);
        curl_.easy_setopt(e, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NO_PARTIALCHAIN));
        curl_.easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, on_ssl_ctx);
        curl_.easy_setopt(e, CURLOPT_SSL_CTX_DATA, &t);
        curl_.easy_setopt(e, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
        // A kept handle would otherwise resume a TLS session of an earlier request, whose new connection then
        // skips the certificate and pin check that every new connection makes.
        curl_.easy_setopt(e, CURLOPT_SSL_SESSIONID_CACHE, 0L);
        if (!config_.use_proxy_environment) curl_.easy_setopt(e, CURLOPT_PROXY, "");
        if (resolve_) curl_.easy_setopt(e, CURLOPT_RESOLVE, resolve_);
        if (config_.fresh_connection_each_request) {
            curl_.easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
            curl_.easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
        }

        const std::string& m = t.request.method;
        if (m == "GET") {
            curl_.easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else if (m == "HEAD") {
            curl_.easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else {
            if (!valid_header_name(m)) return err("invalid HTTP method");
            if (m == "POST" || !t.request.body.empty()) {
                curl_.easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
                curl_.easy_setopt(e, CURLOPT_POSTFIELDS, t.request.body.data());
            }
            if (m != "POST") curl_.easy_setopt(e, CURLOPT_CUSTOMREQUEST, m.c_str());
        }
        return ok();
    }

    template <class H>
    void submit(std::unique_ptr<Transfer> t, H&& handler) {
        auto slot = asio::get_associated_cancellation_slot(handler);
        t->waiter = std::make_unique<PendingCompletion>(std::forward<H>(handler));
        std::uint64_t id;
        {
            std::lock_guard lk(m_);
            id = t->id = ++next_id_;
            if (stopping_) {
                t->complete(asio::error::operation_aborted, err("client is shut down"));
                return;
            }
            incoming_.push_back(std::move(t));
            // Still under the lock: the network thread cannot finish the request, and so resume the
            // awaiting task on another thread, while its slot is being set.
            if (slot.is_connected()) {
                slot.assign([w = wakeup_, id](asio::cancellation_type) {
                    std::lock_guard lk(w->m);
                    if (w->stopping) return;
                    w->cancels.push_back(id);
                    w->curl->multi_wakeup(w->multi);
                });
            }
        }
        curl_.multi_wakeup(multi_);
    }

    void run() {
        while (true) {
            std::vector<std::unique_ptr<Transfer>> added;
            std::vector<std::uint64_t> cancels;
            // Cancels first: a request is queued before its cancel can be, so each cancel taken here
            // finds its request among those taken below or earlier.
            {
                std::lock_guard lk(wakeup_->m);
                cancels.swap(wakeup_->cancels);
            }
            {
                std::lock_guard lk(m_);
                if (stopping_) break;
                added.swap(incoming_);
            }
            for (auto& t : added) {
                CURL* e = t->easy;
                active_.emplace(t->id, std::move(t));
                curl_.multi_add_handle(multi_, e);
            }
            for (auto id : cancels) {
                auto it = active_.find(id);
                if (it == active_.end()) continue;
                curl_.multi_remove_handle(multi_, it->second->easy);
                it->second->complete(asio::error::operation_aborted, err("request aborted"));
                active_.erase(it);
            }
            int running = 0;
            curl_.multi_perform(multi_, &running);
            int queued = 0;
            while (CURLMsg* msg = curl_.multi_info_read(multi_, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* raw = nullptr;
                curl_.easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
                CURLcode code = msg->data.result;
                curl_.multi_remove_handle(multi_, msg->easy_handle);
                finish(raw->id, code);
            }
            curl_.multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        for (auto& [id, t] : active_) {
            curl_.multi_remove_handle(multi_, t->easy);
            t->complete(asio::error::operation_aborted, err("client is shut down"));
        }
        active_.clear();
    }

    void finish(std::uint64_t id, CURLcode code) {
        auto it = active_.find(id);
        if (it == active_.end()) return;
        auto t = std::move(it->second);
        active_.erase(it);
        long status = 0;
        curl_.easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        t->response.status = status;
        if (code == CURLE_OK && t->head_complete) {
            t->complete({}, std::move(t->response));
            return;
        }
        TransportError failure{"", transport_cause(code), t->head_complete};
        if (code == CURLE_OK) {
            // libcurl takes a header block ended by the peer closing as a whole (empty) response.
            failure.text = "connection closed before the response headers were complete";
        } else if (t->body_too_large) {
            failure.text =
                "response body larger than the limit of " + std::to_string(t->request.max_body_bytes) + " bytes";
            t->complete({}, std::move(failure));
            return;
        } else if (t->pin_failed) {
            failure.text = std::string(kPinningFailed);
        } else if (t->errbuf[0]) {
            failure.text = t->errbuf;
        } else {
            failure.text = curl_.easy_strerror(code);
        }
        failure.text = redact_url_secrets(failure.text, t->request.url);
        if (failure.head_arrived) {
            t->complete({}, HttpResult(std::move(failure), std::move(t->response)));
        } else {
            t->complete({}, std::move(failure));
        }
    }

    void shutdown() {
        {
            std::lock_guard lk(m_);
            if (stopping_) return;
            stopping_ = true;
        }
        {
            std::lock_guard lk(wakeup_->m);
            wakeup_->stopping = true;
        }
        if (multi_) curl_.multi_wakeup(multi_);
        if (thread_.joinable()) thread_.join();
        for (auto& t : incoming_) t->complete(asio::error::operation_aborted, err("client is shut down"));
        incoming_.clear();
        if (multi_) curl_.multi_cleanup(multi_);
        if (resolve_) curl_.slist_free_all(resolve_);
    }

    const CurlLibrary& curl_;
    ClientConfig config_;
    PinningVerifier verifier_;
    // Outlives every transfer below, which gives its handle back here.
    EasyPool pool_{curl_};
    CURLM* multi_ = nullptr;
    curl_slist* resolve_ = nullptr;
    std::thread thread_;

    std::mutex m_;
    bool stopping_ = false;
    std::shared_ptr<Wakeup> wakeup_ = std::make_shared<Wakeup>();
    std::uint64_t next_id_ = 0;
    std::vector<std::unique_ptr<Transfer>> incoming_;
    std::map<std::uint64_t, std::unique_ptr<Transfer>> active_;  // network thread only
};

}  // namespace

Result<std::unique_ptr<HttpClient>> make_client(ClientConfig config) {
    QX_TRY(const CurlLibrary* curl, curl_library());
    auto store = build_root_store(config.anchors_pem);
    if (!store) return err("no trust anchor could be read");
    auto c = std::make_unique<CurlClient>(*curl, std::move(config), std::move(*store));
    QX_TRY_VOID(c->start());
    return std::unique_ptr<HttpClient>(std::move(c));
}

}  // namespace quindarex::tls
