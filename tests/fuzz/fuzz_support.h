#pragma once

// Helpers shared by the fuzz targets: a property that fails stops the run
// like a crash, so libFuzzer keeps the input that broke it; readers that take
// a path get the input through a file in a private folder.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace lantrov::fuzz {

// Stops the run with `what` when `holds` is false.
inline void Require(bool holds, const char* what)
{
    if (holds) return;
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::abort();
}

inline std::string_view As_Text(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of its own for the life of the process, removed at exit.
class Scratch_Folder {
public:
    Scratch_Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lantrov-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("lantrov fuzz: cannot create a scratch folder");
            std::abort();
        }
        path_ = pattern;
    }
    ~Scratch_Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Scratch_Folder(const Scratch_Folder&) = delete;
    Scratch_Folder& operator=(const Scratch_Folder&) = delete;

    const std::string& Path() const { return path_; }

    // Replaces the file `name` in the folder with `bytes` and gives its path.
    std::string Write(const std::string& name, std::string_view bytes) const
    {
        const std::string file = path_ + "/" + name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        Require(static_cast<bool>(out.flush()), "the scratch file can be written");
        return file;
    }

private:
    std::string path_;
};

inline const Scratch_Folder& Scratch()
{
    static const Scratch_Folder folder;
    return folder;
}

}  // namespace lantrov::fuzz
