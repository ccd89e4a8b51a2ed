// Scratch files for fuzz targets whose reader takes a path: one private
// folder per process (in memory when /dev/shm is there, so that the atomic
// writes' fsync costs nothing), removed at exit.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fuzz_files {

inline const std::string& Folder()
{
    struct Holder {
        std::string path;
        Holder()
        {
            std::string base = "/tmp";
            if (const char* t = std::getenv("TMPDIR"); t && *t) base = t;
            if (std::filesystem::is_directory("/dev/shm")) base = "/dev/shm";
            std::string pattern = base + "/vexo-fuzz-XXXXXX";
            if (char* made = mkdtemp(pattern.data())) path = made;
            else std::abort();
        }
        ~Holder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static Holder holder;
    return holder.path;
}

// The path of a scratch file with this name (not created).
inline std::string PathOf(const std::string& name) { return Folder() + "/" + name; }

// Writes the bytes to the named scratch file and returns its path.
inline std::string Write(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = PathOf(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) std::abort();
    return path;
}

inline std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fuzz_files
