#pragma once

#include <string_view>

namespace quindarex::test {

// Counts the heap blocks freed while armed that still hold the marker text. It replaces the program's operator
// delete, so the sanitizer build, whose allocator checks that each block goes back the way it came, goes without.
struct FreedMemoryProbe {
    static bool available();
    static void arm(std::string_view marker);
    // Stops watching; answers how many freed blocks held the marker.
    static int disarm();
};

}  // namespace quindarex::test
