// Opening only regular files, and reading no further than their size at opening.
#include "app/regular_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/special_files.h"
#include "support/wav_files.h"

namespace morsello {
namespace {

// Checks a file handle that opens only regular files and treats the size found at opening as the
// end. The first test tries special files, a plain file, a symlink to it and a missing path; the
// second takes one file through reads and skips. Those steps share one read position, so each
// expectation depends on the calls before it.
TEST(RegularFile, OnlyRegularFilesOpenAndASymlinkCountsAsWhatItPointsTo) {
    testing::SpecialFiles special;
    ASSERT_GE(special.files.size(), 5u);
    for (const testing::SpecialFile& f : special.files) {
        SCOPED_TRACE(f.name);
        RegularFile file;
        EXPECT_EQ(OpenRegularFile(f.path, file), OpenOutcome::NotRegular);
        EXPECT_EQ(file.fd, -1);
    }
    const std::string plain = special.dir.Write("plain", testing::Bytes(10, 'x'));
    const std::filesystem::path link = special.dir.path / "link";
    std::filesystem::create_symlink(plain, link);
    for (const std::string& path : {plain, link.string()}) {
        RegularFile file;
        ASSERT_EQ(OpenRegularFile(path, file), OpenOutcome::Opened);
        EXPECT_EQ(file.size, 10u);
    }
    RegularFile missing;
    EXPECT_EQ(OpenRegularFile((special.dir.path / "nothing").string(), missing), OpenOutcome::Missing);
}

TEST(RegularFile, ReadsStopAtTheSizeAtOpening) {
    testing::TempDir dir;
    const std::string path = dir.Write("growing", testing::Bytes{1, 2, 3, 4, 5, 6});
    RegularFile file;
    ASSERT_EQ(OpenRegularFile(path, file), OpenOutcome::Opened);
    // The file is now longer than the six bytes seen at opening, so a read that went by the real
    // end would succeed where failure is expected below.
    std::ofstream(path, std::ios::binary | std::ios::app) << "more bytes written after the opening";

    uint8_t bytes[8] = {};
    ASSERT_TRUE(ReadExactly(file, bytes, 2));
    EXPECT_EQ(bytes[1], 2);
    EXPECT_TRUE(SkipBytes(file, 1));
    EXPECT_FALSE(ReadExactly(file, bytes, 4));  // three are left of the six
    EXPECT_FALSE(SkipBytes(file, 4));
    // Neither refused call moved the position: 6 - 2 - 1 = 3 bytes are left, and the next read
    // gets 4, 5 and 6.
    EXPECT_EQ(BytesLeft(file), 3u);
    ASSERT_TRUE(ReadExactly(file, bytes, 3));
    EXPECT_EQ(bytes[2], 6);
    EXPECT_FALSE(ReadExactly(file, bytes, 1));
    EXPECT_TRUE(ReadExactly(file, bytes, 0));
}

}  // namespace
}  // namespace morsello
