#pragma once

#include <string_view>

namespace quindarex::test {

// Counts the heap blocks freed while armed that still hold the marker text.
struct FreedMemoryProbe {
    static void arm(std::string_view marker);
    // Stops watching; answers how many freed blocks held the marker.
    static int disarm();
};

}  // namespace quindarex::test
