#include <gtest/gtest.h>

#include "core/system/shared_library.hpp"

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

}  // namespace
}  // namespace quindarex
