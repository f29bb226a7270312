// Whole-file replacement by a flushed temporary file and a rename within its directory.
#include "patches/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace morsello {

namespace {

namespace fs = std::filesystem;

constexpr int kTemporaryNameAttempts = 100;
// The temporary file's name holds as much of the target's name as leaves room, in a directory
// entry of 255 bytes, for the dot before it and the ".<pid>-<attempt>.tmp" after it.
constexpr std::size_t kTemporaryNameRoom = 255 - 32;

// Creates a file that did not exist, in the directory of target, with the permissions a newly
// created file gets. Returns its descriptor, or -1.
int CreateTemporary(const fs::path& target, std::string& temporary) {
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const std::string name = "." + target.filename().string().substr(0, kTemporaryNameRoom) + "." +
                                 std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
        temporary = (target.parent_path() / name).string();
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return false;
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

// The old file's permission bits carry over to its replacement.
bool KeepMode(int fd, const fs::path& target) {
    struct stat old {};
    if (stat(target.c_str(), &old) != 0) return errno == ENOENT;
    return fchmod(fd, old.st_mode & 07777) == 0;
}

// Makes the rename itself durable; a failure here leaves a complete file either way.
void SyncDirectory(const fs::path& directory) {
    const int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

fs::path ResolveTarget(const std::string& path) {
    std::error_code ignored;
    const fs::path resolved = fs::weakly_canonical(path, ignored);
    return resolved.empty() ? fs::path(path) : resolved;
}

}  // namespace

int ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    const fs::path target = ResolveTarget(path);
    if (access(target.c_str(), F_OK) == 0 && access(target.c_str(), W_OK) != 0) {
        error = std::strerror(errno);
        return 0;
    }
    std::string temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0) {
        error = std::strerror(errno);
        return 0;
    }
    bool done = KeepMode(fd, target) && WriteAll(fd, bytes) && fsync(fd) == 0;
    int failure = errno;
    if (close(fd) != 0 && done) {
        done = false;
        failure = errno;
    }
    if (done && rename(temporary.c_str(), target.c_str()) != 0) {
        done = false;
        failure = errno;
    }
    if (!done) {
        unlink(temporary.c_str());
        error = std::strerror(failure);
        return 0;
    }
    SyncDirectory(target.parent_path());
    return 1;
}

}  // namespace morsello
