// Reading a file only when it is a regular file, and never past the size it had when opened.
#pragma once

#include <cstdint>
#include <string>

namespace morsello {

// A file open for reading. A directory, a FIFO, a device or a socket is never opened (a FIFO
// would block the opening, a device read without end), and what the file grows by while it is
// read is not read.
struct RegularFile {
    int fd = -1;
    uint64_t size = 0;      // bytes when opened
    uint64_t position = 0;  // bytes read or skipped so far

    RegularFile() = default;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();
};

enum class OpenOutcome {
    Opened,
    Missing,     // no file there, or one that may not be opened
    NotRegular,  // something is there, but not a regular file (a symlink counts as what it points to)
};

// Opens path into file, which must not be open yet.
OpenOutcome OpenRegularFile(const std::string& path, RegularFile& file);

// Reads count bytes, or returns false when fewer are left before the size at opening (nothing is
// read then) or the read fails.
bool ReadExactly(RegularFile& file, void* into, uint64_t count);

// Moves count bytes on; false when that passes the size at opening.
bool SkipBytes(RegularFile& file, uint64_t count);

inline uint64_t BytesLeft(const RegularFile& file) { return file.size - file.position; }

}  // namespace morsello
