// Reading a file only when it is a regular file, and never past the size it had when opened.
#include "app/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace morsello {

RegularFile::~RegularFile() {
    if (fd >= 0) close(fd);
}

OpenOutcome OpenRegularFile(const std::string& path, RegularFile& file) {
    // Without blocking, so that a FIFO with no writer is seen for what it is instead of waiting
    // for one; on a regular file the flag changes nothing.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (fd < 0) {
        // A socket cannot be opened at all, but is there.
        const bool there = stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
        return there ? OpenOutcome::NotRegular : OpenOutcome::Missing;
    }
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        close(fd);
        return OpenOutcome::NotRegular;
    }
    file.fd = fd;
    file.size = static_cast<uint64_t>(status.st_size);
    file.position = 0;
    return OpenOutcome::Opened;
}

bool ReadExactly(RegularFile& file, void* into, uint64_t count) {
    if (count > BytesLeft(file)) return false;
    auto* bytes = static_cast<char*>(into);
    uint64_t done = 0;
    while (done < count) {
        const ssize_t got = pread(file.fd, bytes + done, count - done, static_cast<off_t>(file.position + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;  // an error, or the file was cut short since it was opened
        done += static_cast<uint64_t>(got);
    }
    file.position += count;
    return true;
}

bool SkipBytes(RegularFile& file, uint64_t count) {
    if (count > BytesLeft(file)) return false;
    file.position += count;
    return true;
}

}  // namespace morsello
