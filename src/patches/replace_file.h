// Replacing a file's contents so that either the old or the new contents are on disk at any time.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace morsello {

// Writes bytes to a new file beside path, flushes it to the disk and renames it over path (through
// a symbolic link, over the link's target). An existing file that is not writable is refused, as
// an in-place rewrite would be. Returns 1, or 0 with the reason in error; path is then untouched
// and no new file is left behind.
int ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

}  // namespace morsello
