#include "state/sell_mark.hpp"

#include <utility>

#include "core/runtime/runtime.hpp"

namespace quindarex::swap {

namespace {

Task<void> remove_mark(SharedStatePtr state, std::uint64_t id) {
    auto s = co_await state->lock();
    s->sells_in_flight.erase(id);
}

}  // namespace

SellMark::SellMark(SellMark&& o) noexcept
    : state_(std::exchange(o.state_, nullptr)), ex_(std::move(o.ex_)), id_(o.id_) {}

SellMark& SellMark::operator=(SellMark&& o) noexcept {
    if (this != &o) {
        release_detached();
        state_ = std::exchange(o.state_, nullptr);
        ex_ = std::move(o.ex_);
        id_ = o.id_;
    }
    return *this;
}

SellMark::~SellMark() { release_detached(); }

Task<void> SellMark::release() {
    if (!state_) co_return;
    // The mark is dropped from this object only once it is gone from the set, so an abort while waiting for
    // the lock still leaves the destructor to remove it.
    co_await remove_mark(state_, id_);
    state_.reset();
}

bool SellMark::try_release() {
    if (!state_) return true;
    auto s = state_->try_lock();
    if (!s) return false;
    (*s)->sells_in_flight.erase(id_);
    s->unlock();
    state_.reset();
    return true;
}

void SellMark::release_detached() noexcept {
    if (!state_) return;
    auto state = std::exchange(state_, nullptr);
    try {
        spawn_detached(ex_, remove_mark(std::move(state), id_));
    } catch (...) {
        // Only allocation can fail here; nothing else can be done from a destructor.
    }
}

}  // namespace quindarex::swap
