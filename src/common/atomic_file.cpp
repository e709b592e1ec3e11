#include "common/atomic_file.h"

#include "common/error.h"

#include <cerrno>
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

// The mode a new file gets: the old file's, or what the umask allows.
mode_t Mode_For(const std::string& path)
{
    struct stat old_stat {};
    if (::stat(path.c_str(), &old_stat) == 0) return old_stat.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void Write_File_Atomically(const std::string& path, std::string_view content)
{
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp_template = Folder_Of(path) + "/." + name + ".tmp-XXXXXX";
    std::vector<char> temp_path(temp_template.begin(), temp_template.end());
    temp_path.push_back('\0');

    const int fd = ::mkstemp(temp_path.data());
    if (fd < 0) Fail("Cannot write", path, errno);

    auto abandon = [&](int error_number) {
        ::close(fd);
        ::unlink(temp_path.data());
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
    if (::fchmod(fd, Mode_For(path)) != 0) abandon(errno);
    if (::fsync(fd) != 0) abandon(errno);
    if (::close(fd) != 0) {
        const int error_number = errno;
        ::unlink(temp_path.data());
        Fail("Cannot write", path, error_number);
    }
    if (::rename(temp_path.data(), path.c_str()) != 0) {
        const int error_number = errno;
        ::unlink(temp_path.data());
        Fail("Cannot write", path, error_number);
    }
}

std::string Read_File(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("Cannot read", path, errno);
    struct stat file_stat {};
    if (::fstat(fd, &file_stat) == 0 && S_ISDIR(file_stat.st_mode)) {
        ::close(fd);
        Fail("Cannot read", path, EISDIR);
    }
    std::string content;
    if (file_stat.st_size > 0) content.reserve(static_cast<std::size_t>(file_stat.st_size));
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
        content.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

}  // namespace lantrov
