#pragma once

#include <cstdio>

namespace quindarex {

// The backend behind JSON lines: each request {"id":N,"cmd":"name","args":{...}} on `in` is answered on
// `out` by {"id":N,"ok":RESULT} or {"id":N,"err":"text"}; events come out as {"event":"name","payload":P}.
// Answers may come out of order. End of input waits for the calls under way, then answers 0.
int run_headless(std::FILE* in, std::FILE* out);

}  // namespace quindarex
