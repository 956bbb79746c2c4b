#pragma once

#include <memory>
#include <string>
#include <vector>

#include "assets/pack/pack.hpp"

namespace quindarex::test {

// A small export shaped like the interface's: pages with inline scripts and a style, a shared favicon copy,
// scripts, data files and images.
std::vector<assets::ExportFile> sample_export();
inline constexpr const char* kInlineA = "self.__boot=1;";
inline constexpr const char* kInlineB = "\n  console.log('two');\n";
inline constexpr const char* kAppJs = "console.log('app');\n";
inline constexpr const char* kPng = "\x89PNG\r\n\x1a\n-rest-of-png";
inline constexpr const char* kIco = "\x00\x00\x01\x00-icon";

std::unique_ptr<assets::InMemoryStore> sample_store();

}  // namespace quindarex::test
