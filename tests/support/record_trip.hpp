#pragma once

#include <string>

#include "core/json/parse.hpp"
#include "core/json/read.hpp"
#include "core/json/write.hpp"

namespace quindarex::test {

// The text read as the record and written again, or what stopped it ("parse: ...", "read: ..."). The names are
// written in full: a unity file may hold a test that calls the other JSON library json.
template <class T>
std::string read_and_write(const std::string& text) {
    auto v = quindarex::json::parse(text);
    if (!v.ok()) return "parse: " + v.error();
    auto r = quindarex::json::read<T>(*v);
    if (!r.ok()) return "read: " + r.error();
    return quindarex::json::write(*r);
}

}  // namespace quindarex::test
