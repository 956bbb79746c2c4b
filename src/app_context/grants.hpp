#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace quindarex {

// Where the calling page comes from: the interface served from the embedded assets, or anything else.
enum class PageContext { Local, Remote };

// One grant of a command key: the local context only, for windows whose label matches one of the patterns.
struct Grant {
    PageContext context = PageContext::Local;
    std::vector<std::string> windows;
};

// Which framework operations the page may call: a sorted map from command key ("plugin:dialog|save") to its
// grants, an empty denied table, and the URL opener's allow list. Built once; never changes.
class GrantTable {
public:
    static const GrantTable& standard();

    const std::map<std::string, std::vector<Grant>>& grants() const { return grants_; }
    const std::set<std::string>& denied() const { return denied_; }
    const std::vector<std::string>& opener_allow() const { return opener_allow_; }

private:
    GrantTable();
    std::map<std::string, std::vector<Grant>> grants_;
    std::set<std::string> denied_;
    std::vector<std::string> opener_allow_;
};

// The decision for one call of `key` from a page in the window `label`: application commands pass without a grant;
// a plugin command passes only when a grant covers the page's context and window.
Result<void> decide_call(const GrantTable& table, std::string_view key, std::string_view label, PageContext context);

// "*" matches any run of characters, "?" any one; everything else itself.
bool glob_match(std::string_view pattern, std::string_view text);

// The URL opener's scope: a URL matching one of the allow patterns.
Result<void> opener_allows(const GrantTable& table, std::string_view url);

// The files the user picked in a save or open dialog during this run: the only paths the page may write.
class DialogScope {
public:
    void allow(const std::string& path);
    bool allows(const std::string& path) const;

private:
    mutable std::mutex m_;
    std::set<std::string> paths_;
};

}  // namespace quindarex
