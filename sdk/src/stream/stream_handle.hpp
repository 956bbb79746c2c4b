#pragma once

// Placeholder until the stream client lands: the handle of a running stream session.
#include "core/runtime/abort.hpp"

namespace quindarex_sdk::stream {

struct StreamHandle {
    quindarex::AbortHandle abort_handle;
};

}  // namespace quindarex_sdk::stream
