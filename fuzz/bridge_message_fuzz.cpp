// A page message that parses is the call nlohmann reads in the same text: the top-level object's "cmd" string
// as the name and its "args" object as the arguments (none when absent or null), every value inside as written.
// The reader takes the first of a repeated top-level "cmd" or "args" where nlohmann keeps the last, so such a
// member is not compared; inside the arguments a repeated key keeps its order and copies in the reader's form,
// and its last copy is nlohmann's.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "core/json/value.hpp"
#include "desktop/gtk/bridge_protocol.hpp"
#include "fuzz/check.hpp"
#include "fuzz/second_reading.hpp"

namespace fz = quindarex::fuzz;
namespace json = quindarex::json;
using fz::check;
using fz::Json;

namespace {

void same_tree(const std::string& path, const json::Value& v, const Json& j) {
    switch (v.kind()) {
        case json::Value::Kind::Null:
            check(j.is_null(), "a null read differently", path);
            break;
        case json::Value::Kind::Bool:
            fz::same_bool(path, v.as_bool(), j);
            break;
        case json::Value::Kind::UInt:
            fz::same_integer(path, v.as_uint(), j);
            break;
        case json::Value::Kind::Int:
            fz::same_integer(path, v.as_int(), j);
            break;
        case json::Value::Kind::Float:
            check(j.is_number_float(), "a floating-point number read from another kind", path);
            fz::same_double(path, v.as_float(), j);
            break;
        case json::Value::Kind::String:
            fz::same_string(path, v.as_string(), j);
            break;
        case json::Value::Kind::Array:
            check(j.is_array() && j.size() == v.items().size(), "an array read with another length", path);
            for (std::size_t i = 0; i < v.items().size(); ++i) {
                same_tree(path + "[" + std::to_string(i) + "]", v.items()[i], j[i]);
            }
            break;
        case json::Value::Kind::Object: {
            check(j.is_object(), "an object read from another kind", path);
            std::map<std::string, const json::Value*> last;
            for (const auto& [k, mv] : v.members()) last[k] = &mv;
            check(last.size() == j.size(), "an object read with other keys", path);
            for (const auto& [k, mv] : last) {
                const Json* jv = fz::member_of(j, k);
                check(jv != nullptr, "a key read that the text lacks", path + "." + k);
                same_tree(path + "." + k, *mv, *jv);
            }
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fz::as_text(data, size);
    auto call = quindarex::desktop::gtk::parse_bridge_message(text);
    if (!call.ok()) {
        check(call.error().starts_with("Invalid request: "), "a refusal of another form", call.error());
        return 0;
    }
    std::map<std::string, int> top_keys;
    Json j = Json::parse(
        text.begin(), text.end(),
        [&top_keys](int depth, Json::parse_event_t event, Json& parsed) {
            if (depth == 1 && event == Json::parse_event_t::key) ++top_keys[parsed.get<std::string>()];
            return true;
        },
        false);
    check(!j.is_discarded() && j.is_object(), "a message that is no JSON object to a second reader", text);
    if (top_keys["cmd"] == 1) fz::same_string("cmd", call->name, j["cmd"]);
    if (top_keys["args"] == 1 && !j["args"].is_null()) {
        same_tree("args", call->args, j["args"]);
    } else if (top_keys["args"] == 0) {
        check(call->args.is_object() && call->args.members().empty(), "arguments read where the text has none");
    }
    return 0;
}
