// The Record switch on the real window: it shows every end of a recording.
#include "window_fixture.h"

#include "support/filling_file.h"

namespace morsello {
namespace {

using testing::WindowTest;

// The disk fills up while recording: the switch comes up with the box, so that its next click
// starts a new take instead of cutting the one that was just ended.
TEST_F(WindowTest, AFullDiskReleasesTheRecordSwitch) {
    auto* record = Control<QAbstractButton>(kRecordControl);
    QTest::mouseClick(record, Qt::LeftButton);
    ASSERT_TRUE(in().recording.recording);
    QTest::mouseClick(Control<QAbstractButton>(1031), Qt::LeftButton);
    const std::filesystem::path take = dir.path / "nibbet.wav";
    std::fclose(in().recording.file);
    in().recording.file = testing::OpenFillingFile(take, static_cast<off_t>(std::filesystem::file_size(take)));
    ASSERT_NE(in().recording.file, nullptr);

    PlayBuffers(1);
    EXPECT_EQ(Titles(), std::vector<std::string>{"Soundfile error"});
    EXPECT_FALSE(in().recording.recording);
    EXPECT_FALSE(record->isChecked());
    const uint64_t kept = std::filesystem::file_size(take);
    EXPECT_GT(kept, 48u);

    QTest::mouseClick(record, Qt::LeftButton);
    EXPECT_TRUE(in().recording.recording);
    EXPECT_TRUE(record->isChecked());
}

}  // namespace
}  // namespace morsello
