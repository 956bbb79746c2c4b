#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quindarex::test {

// The German locale, whose decimal separator is a comma, made available to this process and its children:
// the system's compiled one when present, else one generated with localedef into a private folder.
class DecimalCommaLocale {
public:
    static constexpr const char* kName = "de_DE.UTF-8";

    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // Empty when it could be made available.
    const std::string& problem() const { return problem_; }
    // The environment entries a child process needs to run under the locale.
    std::vector<std::string> env() const;

private:
    std::filesystem::path dir_;
    std::string problem_;
};

}  // namespace quindarex::test
