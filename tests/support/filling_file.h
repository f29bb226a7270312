// A stdio stream onto a real file that takes only so many bytes, as a disk that fills up.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace morsello::testing {

// Bytes past `room` (counted from the start of the file) are refused: the write that reaches
// there writes what fits and reports a short count, like write(2) on a full disk. Seeks work, so
// a header rewrite in place still succeeds. The stream is unbuffered, as the recording sets it.
inline std::FILE* OpenFillingFile(const std::filesystem::path& path, off_t room) {
    struct Cookie {
        int fd;
        off_t room;
    };
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0) return nullptr;
    cookie_io_functions_t io{};
    io.write = [](void* c, const char* bytes, size_t size) -> ssize_t {
        auto* cookie = static_cast<Cookie*>(c);
        const off_t at = ::lseek(cookie->fd, 0, SEEK_CUR);
        const off_t fits = at >= cookie->room ? 0 : cookie->room - at;
        const size_t count = static_cast<size_t>(fits) < size ? static_cast<size_t>(fits) : size;
        // A cookie stream takes 0, not -1, for an error.
        return count == 0 ? 0 : ::write(cookie->fd, bytes, count);
    };
    io.seek = [](void* c, off64_t* offset, int whence) -> int {
        const off_t at = ::lseek(static_cast<Cookie*>(c)->fd, *offset, whence);
        if (at < 0) return -1;
        *offset = at;
        return 0;
    };
    io.close = [](void* c) -> int {
        auto* cookie = static_cast<Cookie*>(c);
        const int closed = ::close(cookie->fd);
        delete cookie;
        return closed;
    };
    std::FILE* file = ::fopencookie(new Cookie{fd, room}, "w+", io);
    if (file) {
        std::setvbuf(file, nullptr, _IONBF, 0);
        std::fseek(file, 0, SEEK_END);
    }
    return file;
}

}  // namespace morsello::testing
