#include <cstdio>

#include "lib/headless_host.hpp"

int main() { return quindarex::run_headless(stdin, stdout); }
