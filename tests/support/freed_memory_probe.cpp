/*
 * Replaces the global operator delete so that, between arm and disarm, blocks are searched for the
 * marker just before they are freed. Marker, hit count and armed flag are process-wide, so one
 * probe can run at a time.
 */
#include "tests/support/freed_memory_probe.hpp"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

// GCC names the address sanitizer with a macro, Clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
#define QX_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

namespace quindarex::test {

namespace {

std::atomic<bool> g_armed{false};
std::atomic<int> g_hits{0};
char g_marker[128];
std::size_t g_marker_len = 0;

[[maybe_unused]] void check(void* p, std::size_t n) {
    if (!p || !g_armed.load(std::memory_order_relaxed) || n < g_marker_len) return;
    if (memmem(p, n, g_marker, g_marker_len)) g_hits.fetch_add(1);
}

}  // namespace

#if defined(QX_UNDER_ADDRESS_SANITIZER)
constexpr bool kReplacesDelete = false;
#else
constexpr bool kReplacesDelete = true;
#endif

bool FreedMemoryProbe::available() { return kReplacesDelete; }

void FreedMemoryProbe::arm(std::string_view marker) {
    // A marker longer than 128 bytes is cut, and only its first 128 bytes are searched for.
    g_marker_len = std::min(marker.size(), sizeof g_marker);
    std::memcpy(g_marker, marker.data(), g_marker_len);
    g_hits = 0;
    // Set last, once the marker and the zeroed count are in place.
    g_armed = true;
}

int FreedMemoryProbe::disarm() {
    g_armed = false;
    return g_hits.load();
}

}  // namespace quindarex::test

#if !defined(QX_UNDER_ADDRESS_SANITIZER)
// Every block the program's C++ code frees is looked at, while armed, for the marker text.
void operator delete(void* p) noexcept {
    // The usable size can exceed the size asked for, so the slack at the block's end is searched
    // too.
    if (p) quindarex::test::check(p, malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
#endif
