/*
 * Runs the headless host on the standard streams and returns its exit code.
 */
#include <cstdio>

#include "app/headless_host.hpp"

int main() { return quindarex::run_headless(stdin, stdout); }
