/*
 * Answers the page's updater commands by running the Updater's coroutines and replying with JSON
 * or an error. A check that finds a newer version stores the manifest under a fresh number, `rid`,
 * and sends the page that number with the version details. The page hands the number back to
 * install, so the address and signature used come from the stored manifest and not from the page.
 * The mutex guards the stored offers and the counter, and is not held while a coroutine waits.
 */
#include "updater/page_service.hpp"

#include "core/json/write.hpp"
#include "core/runtime/runtime.hpp"

namespace quindarex::updater {

namespace {

// Numbers grow and the map is ordered by them, so its first entry is the oldest: storing offer 9
// while 1 to 8 are kept drops offer 1.
constexpr std::size_t kKeptOffers = 8;

void optional_member(json::Writer& w, std::string_view key, const std::optional<std::string>& v) {
    if (!v) return;
    w.key(key);
    w.string(*v);
}

}  // namespace

void PageService::call(const std::string& name, const json::Value& args, Reply reply) {
    if (name == "check") return check(std::move(reply));
    if (name == "download_and_install") return download_and_install(args, std::move(reply));
    reply(err("plugin:updater|" + name + " is not available in this application"));
}

void PageService::check(Reply reply) {
    // The lambda captures nothing because its closure is gone after this statement, while
    // parameters live on in the coroutine's frame. `self` is a plain pointer, so the service must
    // outlive the task.
    spawn_detached(executor_, [](PageService* self, Reply reply) -> Task<void> {
        auto offer = co_await self->updater_.check();
        if (!offer.ok()) co_return reply(std::move(offer).take_error());
        if (!offer->has_value()) co_return reply(std::string("null"));
        Manifest m = std::move(**offer);
        std::uint64_t rid = 0;
        json::Writer w;
        w.begin_object();
        {
            std::lock_guard lk(self->m_);
            rid = self->next_rid_++;
            w.key("rid");
            w.uinteger(rid);
            w.key("currentVersion");
            w.string(self->updater_.config().current.text);
            w.key("version");
            w.string(m.version.text);
            optional_member(w, "date", m.pub_date);
            optional_member(w, "body", m.notes);
            // The manifest is moved away here, so its members have to be written to the answer
            // before this.
            self->offers_.emplace(rid, std::move(m));
            // Only the latest few offers can still be installed: each look at the feed makes one.
            while (self->offers_.size() > kKeptOffers) self->offers_.erase(self->offers_.begin());
        }
        w.end_object();
        reply(w.take());
    }(this, std::move(reply)));
}

void PageService::download_and_install(const json::Value& args, Reply reply) {
    const json::Value* rid = args.find("rid");
    if (!rid || !rid->is_integer())
        return reply(err("invalid args for plugin:updater|download_and_install: expected {rid}"));
    std::optional<Manifest> offer;
    {
        std::lock_guard lk(m_);
        auto it = offers_.find(rid->as_uint());
        if (it != offers_.end()) {
            // Taking the offer out under the lock makes it good for one attempt. A second call
            // with the same number gets "No update available", even after a failed install, and
            // the page has to check again.
            offer = std::move(it->second);
            offers_.erase(it);
        }
    }
    if (!offer) return reply(err("No update available"));
    spawn_detached(executor_, [](PageService* self, Manifest offer, Reply reply) -> Task<void> {
        auto installed = co_await self->updater_.download_and_install(std::move(offer));
        if (!installed.ok()) co_return reply(std::move(installed).take_error());
        reply(std::string("null"));
    }(this, std::move(*offer), std::move(reply)));
}

}  // namespace quindarex::updater
