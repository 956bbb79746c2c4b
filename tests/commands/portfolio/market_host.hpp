#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/headless_process.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex::test {

// The headless host with every market-data service and the maker's API pointed at loopback fakes.
class MarketHost : public ::testing::Test {
protected:
    // Starts the host; `replace` swaps a service's base URL (for one that refuses connections).
    void start(const std::map<std::string, std::string>& replace = {}) {
        nlohmann::json endpoints = {{"dexscreener", dex.url()},
                                    {"jupiter", jupiter.url()},
                                    {"coingecko", coingecko.url()},
                                    {"geckoterminal", gecko.url("/api/v2")}};
        std::string api_base = maker.url();
        for (const auto& [k, v] : replace) {
            if (k == "maker") {
                api_base = v;
            } else {
                endpoints[k] = v;
            }
        }
        auto file = home.path() / "endpoints.json";
        std::ofstream(file) << endpoints.dump();
        host = std::make_unique<HeadlessProcess>(std::vector<std::string>{
            "HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "share").string(),
            "QUINDAREX_ENDPOINTS=" + file.string(), "QUINDAREX_API_BASE=" + api_base});
    }

    void save_key(const std::string& key = "key-1") {
        auto r = host->call("save_api_key", {{"key", key}});
        ASSERT_TRUE(r.contains("ok")) << r.dump();
    }

    nlohmann::json call(const std::string& cmd, const nlohmann::json& args = nlohmann::json::object()) {
        return host->call(cmd, args);
    }

    // The raw "ok" text of an answer, members in the order the host wrote them.
    std::string ok_text(const std::string& cmd, const nlohmann::json& args) {
        auto id = host->send(cmd, args);
        auto line = host->wait_answer_text(id);
        if (!line) return "<no answer>";
        const std::string head = R"({"id":)" + std::to_string(id) + R"(,"ok":)";
        if (line->rfind(head, 0) != 0) return *line;
        return line->substr(head.size(), line->size() - head.size() - 1);
    }

    // A base URL on which nothing listens.
    static std::string refused_url() { return "http://127.0.0.1:" + std::to_string(test::refused_port()); }

    // A JSON body larger than `bytes`, holding `inner` members first.
    static std::string padded_object(const std::string& inner, std::size_t bytes) {
        return "{" + inner + R"(,"pad":")" + std::string(bytes, 'x') + "\"}";
    }

    TempHome home;
    HttpServer dex;
    HttpServer jupiter;
    HttpServer coingecko;
    HttpServer gecko;
    HttpServer maker;
    std::unique_ptr<HeadlessProcess> host;
};

// The client's cap on an answer body, which a command exceeding it must report as a transport failure.
inline constexpr std::size_t kDefaultBodyCap = std::size_t{16} << 20;

}  // namespace quindarex::test
