/*
 * Writes each seed as a file in one remembered folder, so Open must succeed before the first
 * Write.
 */
#include "fuzz/support/seed_writer.h"

#include <cstdio>
#include <cstdlib>

namespace seed_writer {
namespace {
std::string g_folder;
}  // namespace

bool Open(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argc > 0 ? argv[0] : "seeds");
        return false;
    }
    g_folder = argv[1];
    return true;
}

void Write(const std::string& name, const void* data, size_t size) {
    const std::string path = g_folder + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // The close is checked too, since buffered bytes may fail to reach the file only then.
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

}  // namespace seed_writer
