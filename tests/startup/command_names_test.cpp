/*
 * Holds several views of the command names against each other by scanning source text at run time:
 * the list in contract.ts, the .add(...) calls in the register.cpp files, and the names a real
 * Dispatcher gives for build_command_table(). The small scanners look for fixed shapes in the text
 * and do not parse it, so the contract reader has a test of its own on a made-up text. The
 * comparing tests read the source tree under QX_SOURCE_DIR, which must be there when they run, not
 * just when they are built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/runtime.hpp"
#include "framework/dispatcher.hpp"
#include "startup/startup.hpp"

namespace quindarex {
namespace {

// The quoted names of the interface's COMMAND_NAMES list; line comments inside it are skipped. Empty when the
// list is not found.
std::vector<std::string> contract_command_names(const std::string& ts) {
    // The match is on exact spacing. A list laid out differently, or renamed, gives the empty
    // result, which the contract test below turns into a failure of its own.
    const std::string head = "COMMAND_NAMES = [";
    const auto from = ts.find(head);
    if (from == std::string::npos) return {};
    // The first ] after the head closes the list, so no entry or comment inside it may hold one.
    const auto to = ts.find(']', from);
    if (to == std::string::npos) return {};
    std::vector<std::string> names;
    std::istringstream list(ts.substr(from + head.size(), to - from - head.size()));
    for (std::string line; std::getline(list, line);) {
        // The comment goes before the quotes are looked for, so `"send_sol", // trailing "note"`
        // gives send_sol and not note. Without a comment find() returns npos and the whole line
        // stays.
        line = line.substr(0, line.find("//"));
        // The closing quote must be the same character as the opening one. In `  "get_config",
        // 'lock_wallet',` the first quote is at 2 and its partner at 13, so ten characters from 3
        // are taken and the search goes on from 14.
        for (std::size_t at = 0; (at = line.find_first_of("\"'", at)) != std::string::npos;) {
            const auto end = line.find(line[at], at + 1);
            if (end == std::string::npos) break;
            names.push_back(line.substr(at + 1, end - at - 1));
            at = end + 1;
        }
    }
    return names;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

TEST(CommandNames, TheContractReaderTakesEveryQuotedNameOfTheListAlone) {
    const std::string ts =
        "export const EVENT_NAMES = [\"not-this\"];\n"
        "export const COMMAND_NAMES = [\n  \"get_config\", 'lock_wallet',\n"
        "  // \"commented_out\"\n  \"send_sol\", // trailing \"note\"\n"
        "] as const satisfies readonly CommandName[];\nconst after = [\"nor_this\"];\n";
    EXPECT_EQ(contract_command_names(ts), (std::vector<std::string>{"get_config", "lock_wallet", "send_sol"}));
    EXPECT_TRUE(contract_command_names("export const OTHER = [\"x\"];").empty());
}

TEST(CommandNames, TheDispatcherAnswersExactlyTheNamesOfTheInterfacesContract) {
    std::ifstream file(std::string(QX_SOURCE_DIR) + "/frontend/src/bridge/contract.ts");
    ASSERT_TRUE(file) << "frontend/src/bridge/contract.ts not found under " << QX_SOURCE_DIR;
    // The extra parentheses round the first iterator keep the line from being read as a function
    // declaration.
    const std::string ts((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::vector<std::string> listed = contract_command_names(ts);
    // Stops here because an empty list would otherwise show up below as every command missing from
    // the contract, which hides the real cause.
    ASSERT_FALSE(listed.empty()) << "no COMMAND_NAMES list in contract.ts";
    // The set folds repeated names together, so a size below the vector's means a repeat. It also
    // gives the sorted order that set_difference needs.
    const std::set<std::string> interface(listed.begin(), listed.end());
    EXPECT_EQ(interface.size(), listed.size()) << "a name is listed twice in contract.ts";

    Runtime rt{1};
    // The null second member is enough because the test asks for names and runs no command.
    Dispatcher dispatcher(CommandContext{make_shared_state(AppConfig{}), nullptr, rt.executor()},
                          build_command_table());
    std::set<std::string> backend;
    for (auto name : dispatcher.command_names()) backend.emplace(name);

    std::vector<std::string> only_interface, only_backend;
    // Taken in both directions, so that a failure names the missing commands and the side that
    // lacks them.
    std::set_difference(interface.begin(), interface.end(), backend.begin(), backend.end(),
                        std::back_inserter(only_interface));
    std::set_difference(backend.begin(), backend.end(), interface.begin(), interface.end(),
                        std::back_inserter(only_backend));
    EXPECT_TRUE(only_interface.empty()) << "the dispatcher lacks: " << joined(only_interface);
    EXPECT_TRUE(only_backend.empty()) << "contract.ts lacks: " << joined(only_backend);
}

// A file that cannot be opened reads as "", so a family folder without a register.cpp ends up with
// no names instead of an error.
std::string file_text(const std::filesystem::path& path) {
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Every name a family's register.cpp adds, by family, in the order of the file.
std::map<std::string, std::vector<std::string>> names_by_family(const std::filesystem::path& commands) {
    std::map<std::string, std::vector<std::string>> out;
    // The \s* also spans line breaks, so a name on the line after `.add(` is found. The closing
    // quote is part of the pattern: a name with a character outside a-z, 0-9 and _ is not matched
    // in part.
    const std::regex added(R"re(\.add\(\s*"([a-z_0-9]+)")re");
    for (const auto& dir : std::filesystem::directory_iterator(commands)) {
        if (!dir.is_directory()) continue;
        const std::string text = file_text(dir.path() / "register.cpp");
        // Indexing creates the entry even when no name is found, so the family still appears in
        // the map.
        auto& names = out[dir.path().filename().string()];
        for (std::sregex_iterator it(text.begin(), text.end(), added), end; it != end; ++it) {
            names.push_back((*it)[1].str());
        }
    }
    return out;
}

// The text of every file under `dir` and its folders ("" when there is no such folder).
std::string folder_text(const std::filesystem::path& dir) {
    std::string all;
    std::error_code ec;
    // With an error code in place of exceptions, a missing folder sets ec and the loop does not
    // start. A failing step ends it with the text gathered so far.
    for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file()) all += file_text(it->path());
    }
    return all;
}

TEST(CommandNames, EachNameIsAddedByOneFamilysRegistrationAndTestedInThatFamilysFolder) {
    const std::filesystem::path root(QX_SOURCE_DIR);
    const auto by_family = names_by_family(root / "src" / "commands");
    ASSERT_FALSE(by_family.empty());
    // Turns the map round, from name to families. A family that adds a name twice is pushed twice,
    // so the size check below catches repeats within one family as well as across two.
    std::map<std::string, std::vector<std::string>> families_of;
    for (const auto& [family, names] : by_family) {
        for (const auto& name : names) families_of[name].push_back(family);
    }

    Runtime rt{1};
    Dispatcher dispatcher(CommandContext{make_shared_state(AppConfig{}), nullptr, rt.executor()},
                          build_command_table());
    for (auto answered : dispatcher.command_names()) {
        const std::string name(answered);
        const auto found = families_of.find(name);
        // Must be an ASSERT, since the next lines dereference `found`.
        ASSERT_NE(found, families_of.end()) << name << " is added by no src/commands/<family>/register.cpp";
        EXPECT_EQ(found->second.size(), 1u)
            << name << " is added " << found->second.size() << " times, by " << joined(found->second);
    }
    // The loop has shown that each name the dispatcher gives is in families_of, so a difference in
    // size points to a registered name that the table does not give.
    EXPECT_EQ(families_of.size(), dispatcher.command_names().size()) << "a family adds a name the table lacks";

    std::vector<std::string> untested;
    for (const auto& [family, names] : by_family) {
        const std::string tests = folder_text(root / "tests" / "commands" / family);
        for (const auto& name : names) {
            // The quotes are part of the search, so a longer name that merely begins with this one
            // does not count. A quoted mention anywhere in the folder's text is enough.
            if (tests.find("\"" + name + "\"") == std::string::npos) untested.push_back(family + "/" + name);
        }
    }
    EXPECT_TRUE(untested.empty()) << "no test in tests/commands/<family>/ calls: " << joined(untested);
}

}  // namespace
}  // namespace quindarex
