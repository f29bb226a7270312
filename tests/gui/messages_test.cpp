// Numbered messages posted to the real window: their routing and the coalescing of bursts.
#include "window_fixture.h"

#include "app/window_messages.h"

namespace morsello {
namespace {

using testing::WindowTest;

TEST_F(WindowTest, ABurstOfSliderMessagesMovesTheSliderOnceToTheNewest) {
    SliderWidget* pitch = Slider(1513);
    int moves = 0;
    QObject::connect(pitch, &QAbstractSlider::valueChanged, [&moves] { ++moves; });
    const int message = kFirstMidiSliderMessage + 13;
    for (const int32_t position : {-1000, 2000, -12288}) PostWindowMessage(in().platform, message, position);
    PostWindowMessage(in().platform, kFirstMidiSliderMessage + 7, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(pitch->position(), -12288);
    EXPECT_EQ(Slider(1507)->position(), 900);
    // The parameter is the MIDI path's business; the slider only follows.
    EXPECT_EQ(Target(in().params, ParamId::GrainPitch), 6144);
    EXPECT_TRUE(Pane(kValuePane).empty());

    PostWindowMessage(in().platform, kLastMidiSliderMessage, 5);  // names no slider
    QCoreApplication::processEvents();
}

TEST_F(WindowTest, OnlyTheNewestOfTwoMonitorMessagesIsShown) {
    std::vector<std::string> shown;
    const auto setStatus = in().platform.setStatusText;
    in().platform.setStatusText = [&](int pane, std::string_view text) {
        if (pane == kMessagePane) shown.emplace_back(text);
        setStatus(pane, text);
    };
    PostWindowMessage(in().platform, kMidiMonitorMessage, 0x6407B0);
    PostWindowMessage(in().platform, kMidiMonitorMessage, 0x0005CF);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, std::vector<std::string>{"MIDI input: Chn 16, Program 5, 0"});
    EXPECT_EQ(Pane(kMessagePane), "MIDI input: Chn 16, Program 5, 0");
}

TEST_F(WindowTest, NoteMessagesTogglePlayAndBufferReportsRefill) {
    PostWindowMessage(in().platform, kMidiStartMessage);
    QCoreApplication::processEvents();
    ASSERT_TRUE(in().play.playing);
    EXPECT_EQ(Control<QAbstractButton>(1031)->text().toStdString(), "&Stop");
    const std::size_t written = device.written.size();
    PlayBuffers(3);  // every report is handled: none of them coalesces
    EXPECT_EQ(device.written.size(), written + 3);

    in().output.softStop = false;
    PostWindowMessage(in().platform, kMidiStopMessage);
    QCoreApplication::processEvents();
    EXPECT_FALSE(in().play.playing);
    EXPECT_EQ(Control<QAbstractButton>(1031)->text().toStdString(), "&Play");
    EXPECT_FALSE(Control<QAbstractButton>(1031)->isChecked());
}

TEST_F(WindowTest, AClickMessageClicksTheControlWithThatId) {
    PostWindowMessage(in().platform, kClickControlMessage, kRecordControl);
    QCoreApplication::processEvents();
    EXPECT_TRUE(in().recording.recording);
    EXPECT_TRUE(Control<QAbstractButton>(kRecordControl)->isChecked());
    PostWindowMessage(in().platform, kClickControlMessage, 9999);  // no such control
    QCoreApplication::processEvents();
    EXPECT_TRUE(in().recording.recording);
}

TEST_F(WindowTest, MessagesPostedFromAnotherThreadArrive) {
    std::thread poster([this] {
        for (int i = 0; i < 50; ++i) PostWindowMessage(in().platform, kMidiMonitorMessage, 0x403C81 + (i << 16));
    });
    poster.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(Pane(kMessagePane), "MIDI input: Chn 2, Note off 60, 113");
}

TEST_F(WindowTest, HoldingQStopsAtTheNextBufferReturn) {
    QTest::mouseClick(Control<QAbstractButton>(1031), Qt::LeftButton);
    ASSERT_TRUE(in().play.playing);
    QTest::keyPress(window.get(), Qt::Key_Q);
    PlayBuffers(1);
    EXPECT_FALSE(in().play.playing);  // at once, although soft stop is on
    EXPECT_FALSE(device.open);
    EXPECT_EQ(Control<QAbstractButton>(1031)->text().toStdString(), "&Play");
    EXPECT_FALSE(Control<QAbstractButton>(1031)->isChecked());

    QTest::keyRelease(window.get(), Qt::Key_Q);
    QTest::mouseClick(Control<QAbstractButton>(1031), Qt::LeftButton);
    PlayBuffers(1);
    EXPECT_TRUE(in().play.playing);
}

TEST_F(WindowTest, AnOpenThatFailsReleasesPlay) {
    device.failures["open"] = "No such device";
    QTest::mouseClick(Control<QAbstractButton>(1031), Qt::LeftButton);
    EXPECT_FALSE(in().play.playing);
    EXPECT_FALSE(Control<QAbstractButton>(1031)->isChecked());
    EXPECT_EQ(Titles(), std::vector<std::string>{"Waveout Error"});
}

}  // namespace
}  // namespace morsello
