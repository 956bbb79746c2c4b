#pragma once

#include <filesystem>
#include <string>

namespace quindarex::test {

// The whole content of a file ("" when it cannot be read), and a file written whole, its folders made.
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);

// A fresh HOME (and XDG_DATA_HOME inside it) for the lifetime of the object; removed afterwards.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path config_dir() const { return path_ / ".quindarex-app"; }
    void write(const std::filesystem::path& rel, const std::string& text) const;
    std::string read(const std::filesystem::path& rel) const;

private:
    std::filesystem::path path_;
    std::string old_home_;
    bool had_home_ = false;
    std::string old_xdg_;
    bool had_xdg_ = false;
};

}  // namespace quindarex::test
