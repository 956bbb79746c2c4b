#include "core/system/shared_library.hpp"

#include <gtest/gtest.h>

namespace quindarex {
namespace {

using VersionFn = const char* (*)();

// A library that is there gives its entry points; a missing one, or a missing entry point, is an error that
// names it.
TEST(SharedLibrary, OpensResolvesAndNamesWhatIsMissing) {
    auto zlib = SharedLibrary::open("libz.so.1");
    ASSERT_TRUE(zlib.ok()) << zlib.error();
    VersionFn version = nullptr;
    zlib->resolve("zlibVersion", version);
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(zlib->complete().ok());
    EXPECT_STRNE(version(), "");

    VersionFn absent = nullptr;
    zlib->resolve("no_such_entry_point", absent);
    zlib->resolve("another_missing_one", absent);
    EXPECT_EQ(absent, nullptr);
    ASSERT_FALSE(zlib->complete().ok());
    EXPECT_EQ(zlib->complete().error(), "libz.so.1 has no no_such_entry_point");

    auto none = SharedLibrary::open("libquindarex-not-there.so.9");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().rfind("cannot load libquindarex-not-there.so.9: ", 0), 0u) << none.error();
}

struct ZlibEntries {
    VersionFn version = nullptr;
};

int zlib_opens = 0;

Result<ZlibEntries> open_zlib() {
    ++zlib_opens;
    QX_TRY(SharedLibrary so, SharedLibrary::open("libz.so.1"));
    ZlibEntries e;
    so.resolve("zlibVersion", e.version);
    QX_TRY_VOID(so.complete());
    return e;
}

// The library is looked up by the first caller only; later calls answer the same entry points.
TEST(SharedLibrary, IsOpenedOnceForEveryCaller) {
    auto first = opened_once<ZlibEntries, open_zlib>();
    auto second = opened_once<ZlibEntries, open_zlib>();
    ASSERT_TRUE(first.ok()) << first.error();
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*first, *second);
    EXPECT_NE((*first)->version, nullptr);
    EXPECT_EQ(zlib_opens, 1);
}

}  // namespace
}  // namespace quindarex
