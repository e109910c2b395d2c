// assetgen OUTDIR [generator...]: writes every asset the game asks for by name.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/assetgen/Generators.h"

namespace assetgen {
namespace {
// The list is a function-local static so that it is built on first use: registrars in other source
// files run during static initialization, in no fixed order between files.
std::vector<std::pair<const char*, GeneratorFn>>& registry() {
    static std::vector<std::pair<const char*, GeneratorFn>> list;
    return list;
}
} // namespace

// Only the pointer to the name is stored, so it must outlive the list, as a string literal does.
Registrar::Registrar(const char* name, GeneratorFn fn) { registry().emplace_back(name, fn); }

} // namespace assetgen

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [generator...]\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    std::error_code ec;
    // Folders that already exist are not an error, so a rerun into the same OUTDIR works.
    for (const char* folder : assetgen::kSearchFolders) {
        std::filesystem::create_directories(std::filesystem::path(out) / folder, ec);
        if (ec) {
            std::fprintf(stderr, "assetgen: cannot create %s/%s: %s\n", out.c_str(), folder, ec.message().c_str());
            return 1;
        }
    }
    int failures = 0;
    for (auto& [name, fn] : assetgen::registry()) {
        // With OUTDIR alone argc is 2 and every generator runs.
        bool wanted = argc == 2;
        for (int i = 2; i < argc; ++i) wanted = wanted || std::strcmp(argv[i], name) == 0;
        if (!wanted) continue;
        // A failure is counted and the loop goes on.
        if (!fn(out)) {
            std::fprintf(stderr, "assetgen: generator %s failed\n", name);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
