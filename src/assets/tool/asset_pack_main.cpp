// Turns the interface's static export into the asset store's generated tables:
//   quindarex-asset-pack <export folder> <generated .cpp> <blob file>
#include <cstdio>
#include <fstream>

#include "assets/pack/pack.hpp"

namespace {

// Compares the whole existing file with the new content and returns true without opening it for
// writing when they match, so an unchanged output keeps its modification time. A file that cannot
// be opened for reading counts as changed.
bool write_if_changed(const std::string& path, const std::string& content) {
    {
        // The inner scope closes the reader before the same path is opened for truncation.
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == content) return true;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Flushing pushes the buffered bytes out first, so a late write failure still shows in the
    // result.
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quindarex::assets;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <export folder> <generated source> <blob file>\n", argv[0]);
        return 2;
    }
    auto files = read_export(argv[1]);
    if (!files.ok()) {
        std::fprintf(stderr, "asset pack: %s\n", files.error().c_str());
        return 1;
    }
    auto packed = pack_export(std::move(*files));
    if (!packed.ok()) {
        std::fprintf(stderr, "asset pack: %s\n", packed.error().c_str());
        return 1;
    }
    // The blob goes first: if writing it fails, `||` stops before the source is generated or
    // written.
    if (!write_if_changed(argv[3], packed->blob) || !write_if_changed(argv[2], generated_source(*packed, argv[3]))) {
        std::fprintf(stderr, "asset pack: cannot write the generated tables\n");
        return 1;
    }
    std::printf("asset pack: %zu keys, %zu bytes compressed, %llu decoded\n", packed->assets.size(),
                packed->blob.size(), static_cast<unsigned long long>(packed->decoded_bytes));
    return 0;
}
