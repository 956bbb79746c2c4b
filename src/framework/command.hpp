#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/read.hpp"
#include "core/json/value.hpp"
#include "core/json/write.hpp"
#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "framework/endpoints.hpp"
#include "platform/services.hpp"
#include "state/app_state.hpp"

namespace quindarex {

// What every command receives besides its JSON arguments.
struct CommandContext {
    SharedStatePtr state;
    PlatformServices* platform = nullptr;
    Executor executor;
    // Outside endpoints that replace the built-in ones (the test fakes of the headless host and the app's test build);
    // empty otherwise.
    std::shared_ptr<const EndpointOverrides> endpoints = std::make_shared<const EndpointOverrides>();
    // Where a stream connection and its session task run: the runtime's serial thread, so that a message goes
    // from the socket to its event without waking another thread. Empty: on `executor`.
    Executor stream_executor{};
};

// One call from the interface: the command name and its JSON object of arguments.
struct CommandCall {
    std::string name;
    json::Value args;
};

// A command's answer: the JSON text of its value ("null" when it has none), or its error text.
using CommandAnswer = Result<std::string>;
using CommandFn = std::function<Task<CommandAnswer>(CommandContext&, const CommandCall&)>;

inline CommandAnswer answer_null() { return std::string("null"); }
// A value written by its type (write.hpp); a text given as characters is answered as a JSON string.
template <json::Writable T>
CommandAnswer answer_json(const T& v) {
    return json::write(v);
}
inline CommandAnswer answer_json(const char* text) { return json::write(std::string(text)); }

// The answer of a command that sent a transaction: its signature.
struct SignatureAnswer {
    std::string signature;
};

}  // namespace quindarex

namespace quindarex::json {

template <>
struct Record<SignatureAnswer> {
    static const RecordTable<SignatureAnswer>& table() {
        static const RecordTable<SignatureAnswer> t{
            "SignatureAnswer",
            RecordForm::Object,
            {field("signature", Presence::Required, &SignatureAnswer::signature)}};
        return t;
    }
};

}  // namespace quindarex::json

namespace quindarex {

inline CommandAnswer answer_signature(const std::string& signature) { return answer_json(SignatureAnswer{signature}); }

// The framework's rejection of an argument, before the command's body runs.
Error invalid_argument(const CommandCall& call, std::string_view key, std::string_view problem);

// A required argument: absent or unreadable (null included, unless any JSON value will do) fails the call
// naming the key.
template <class T>
Result<T> arg(const CommandCall& call, std::string_view key) {
    const json::Value* v = call.args.is_object() ? call.args.find(key) : nullptr;
    if (!v) return invalid_argument(call, key, "missing required key " + std::string(key));
    auto r = json::read<T>(*v);
    if (!r.ok()) return invalid_argument(call, key, r.error());
    return std::move(r).value();
}

// An optional argument: absent or null is none.
template <class T>
Result<std::optional<T>> opt_arg(const CommandCall& call, std::string_view key) {
    const json::Value* v = call.args.is_object() ? call.args.find(key) : nullptr;
    if (!v || v->is_null()) return std::optional<T>{};
    auto r = json::read<T>(*v);
    if (!r.ok()) return invalid_argument(call, key, r.error());
    return std::optional<T>(std::move(r).value());
}

// The commands by name, as the families register them. A name leads to one command: adding it a second time is
// a fault of the build, which stops the process on its first start instead of answering with whichever came last.
class CommandTable {
public:
    void add(std::string_view name, CommandFn fn);
    // Only for the test builds (the page probe's held answers): wraps a name already added.
    void replace_for_test(std::string_view name, CommandFn fn);
    const CommandFn* find(std::string_view name) const {
        auto it = fns_.find(std::string(name));
        return it == fns_.end() ? nullptr : &it->second;
    }
    // Every name, in ascending order.
    std::vector<std::string_view> names() const {
        std::vector<std::string_view> out;
        out.reserve(fns_.size());
        for (const auto& [name, fn] : fns_) out.push_back(name);
        return out;
    }

private:
    std::map<std::string, CommandFn> fns_;
};

}  // namespace quindarex
