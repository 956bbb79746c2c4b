#pragma once

#include <cstdint>

#include "core/runtime/asio.hpp"
#include "state/app_state.hpp"

namespace quindarex::swap {

// A position's mark in `sells_in_flight`, owned by the sell that set it. The mark is removed by release();
// if the owner ends without it (an error path, an exception, the abort of its task) the destructor starts a
// small detached task that takes the state lock and removes it, so no id is ever left behind.
class SellMark {
public:
    // Adopts a mark already inserted under the caller's hold of the state lock.
    SellMark(SharedStatePtr state, Executor ex, std::uint64_t position_id)
        : state_(std::move(state)), ex_(std::move(ex)), id_(position_id) {}
    SellMark(SellMark&& o) noexcept;
    SellMark& operator=(SellMark&& o) noexcept;
    SellMark(const SellMark&) = delete;
    SellMark& operator=(const SellMark&) = delete;
    ~SellMark();

    // Takes the state lock and removes the mark.
    Task<void> release();
    // Removes the mark at once when the state lock is free and answers true; false, with the mark still held,
    // when the lock is taken (release() then waits for it). Spares a hot path the tasks of a wait it need not make.
    bool try_release();
    bool held() const { return state_ != nullptr; }

private:
    void release_detached() noexcept;

    SharedStatePtr state_;
    Executor ex_;
    std::uint64_t id_ = 0;
};

}  // namespace quindarex::swap
