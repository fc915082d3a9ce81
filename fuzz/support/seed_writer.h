#pragma once
// What the seed writers (fuzz/<name>_seeds.cpp) share: the folder named on
// the command line, and one file per seed in it.
#include <cstddef>
#include <string>
#include <vector>

namespace seed_writer {

// The folder from the command line; false after a usage line unless there
// is exactly one argument.
bool Open(int argc, char** argv);
// Writes one seed; a failure ends the program.
void Write(const std::string& name, const void* data, size_t size);
inline void Write(const std::string& name, const std::vector<unsigned char>& bytes) {
    Write(name, bytes.data(), bytes.size());
}
inline void Write(const std::string& name, const std::string& text) { Write(name, text.data(), text.size()); }

}  // namespace seed_writer
