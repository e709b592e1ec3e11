#include "common/atomic_file.h"

#include "common/error.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lantrov {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error_number)
{
    throw Error(what + " \"" + path + "\": " + std::strerror(error_number));
}

std::string Folder_Of(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file a path leads to: symbolic links are followed, a relative link
// target is taken from the link's own folder. A path that is no link is itself.
std::string Final_Target(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link_stat {};
        if (::lstat(current.c_str(), &link_stat) != 0 || !S_ISLNK(link_stat.st_mode)) return current;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
        if (length < 0) Fail("Cannot write", path, errno);
        if (static_cast<std::size_t>(length) >= sizeof target) Fail("Cannot write", path, ENAMETOOLONG);
        const std::string next(target, static_cast<std::size_t>(length));
        current = next.starts_with('/') ? next : Folder_Of(current) + "/" + next;
    }
    Fail("Cannot write", path, ELOOP);
}

// Refuses an existing target that is a folder, or a file that the user may
// not write or that carries no write permission at all: a rename over it would
// otherwise replace it, since a rename asks only the folder's permission.
void Check_Target(const std::string& target, const std::string& path)
{
    struct stat target_stat {};
    if (::stat(target.c_str(), &target_stat) != 0) return;  // nothing there yet; creating it reports its own errors
    if (S_ISDIR(target_stat.st_mode)) Fail("Cannot write", path, EISDIR);
    if ((target_stat.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        Fail("Cannot write", path, EACCES);
    }
}

// The mode a new file gets: the old file's, or what the umask allows.
mode_t Mode_For(const std::string& path)
{
    struct stat old_stat {};
    if (::stat(path.c_str(), &old_stat) == 0) return old_stat.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A content written and flushed to a temporary file beside its target, waiting to be renamed.
struct Staged_File {
    std::string path;    // as the caller named it, for messages
    std::string target;  // the file really replaced
    std::string temp;
};

Staged_File Stage(const std::string& path, std::string_view content)
{
    Staged_File staged{path, Final_Target(path), {}};
    Check_Target(staged.target, path);
    const auto slash = staged.target.rfind('/');
    const std::string name = slash == std::string::npos ? staged.target : staged.target.substr(slash + 1);
    std::string temp_template = Folder_Of(staged.target) + "/." + name + ".tmp-XXXXXX";
    std::vector<char> temp_path(temp_template.begin(), temp_template.end());
    temp_path.push_back('\0');

    const int fd = ::mkstemp(temp_path.data());
    if (fd < 0) Fail("Cannot write", path, errno);
    staged.temp = temp_path.data();

    auto abandon = [&](int error_number) {
        ::close(fd);
        ::unlink(staged.temp.c_str());
        Fail("Cannot write", path, error_number);
    };

    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            abandon(errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fchmod(fd, Mode_For(staged.target)) != 0) abandon(errno);
    if (::fsync(fd) != 0) abandon(errno);
    if (::close(fd) != 0) {
        const int error_number = errno;
        ::unlink(staged.temp.c_str());
        Fail("Cannot write", path, error_number);
    }
    return staged;
}

}  // namespace

void Write_Files_Atomically(const std::vector<std::pair<std::string, std::string_view>>& files)
{
    std::vector<Staged_File> staged;
    staged.reserve(files.size());
    try {
        for (const auto& [path, content] : files) staged.push_back(Stage(path, content));
    } catch (...) {
        for (const Staged_File& file : staged) ::unlink(file.temp.c_str());
        throw;
    }
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (::rename(staged[i].temp.c_str(), staged[i].target.c_str()) != 0) {
            const int error_number = errno;
            for (std::size_t j = i; j < staged.size(); ++j) ::unlink(staged[j].temp.c_str());
            Fail("Cannot write", staged[i].path, error_number);
        }
    }
}

void Write_File_Atomically(const std::string& path, std::string_view content)
{
    Write_Files_Atomically({{path, content}});
}

std::string Read_File(const std::string& path, std::size_t limit)
{
    // Opened without blocking, so a pipe put in a file's place cannot hold the program.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) Fail("Cannot read", path, errno);
    struct stat file_stat {};
    if (::fstat(fd, &file_stat) != 0) {
        const int error_number = errno;
        ::close(fd);
        Fail("Cannot read", path, error_number);
    }
    if (!S_ISREG(file_stat.st_mode)) {
        ::close(fd);
        if (S_ISDIR(file_stat.st_mode)) Fail("Cannot read", path, EISDIR);
        throw Error("Cannot read \"" + path + "\": it is not a regular file");
    }
    const auto too_large = [&] {
        ::close(fd);
        throw Error("Cannot read \"" + path + "\": the file is larger than " + std::to_string(limit) + " bytes");
    };
    if (static_cast<std::uint64_t>(file_stat.st_size) > limit) too_large();
    std::string content;
    content.reserve(static_cast<std::size_t>(file_stat.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error_number = errno;
            ::close(fd);
            Fail("Cannot read", path, error_number);
        }
        // The file may grow while it is read.
        if (content.size() + static_cast<std::size_t>(got) > limit) too_large();
        content.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

}  // namespace lantrov
