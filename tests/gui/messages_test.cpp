// Numbered messages posted to the real window: their routing and the coalescing of bursts.
#include "window_fixture.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <array>
#include <string>

#include "app/window_messages.h"

namespace morsello {
namespace {

using testing::BufferReport;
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
    device.TakeCalls();
    PlayBuffers(8);  // every report is handled, none of them coalesces, each refilled in its turn
    EXPECT_EQ(device.TakeCalls(), (std::vector<std::string>{"write 1", "write 2", "write 3", "write 4", "write 5",
                                                             "write 6", "write 7", "write 8"}));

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

// The ways of stopping playback that must not wait for a renderer that has fallen behind.
// StopMnemonic is Alt+S, the mnemonic of the Play control while it shows "&Stop".
enum class StopInput { HoldQ, Escape, ClickStop, StopMnemonic };

std::string StopInputName(const ::testing::TestParamInfo<StopInput>& info) {
    constexpr std::array<const char*, 4> kNames = {"HoldQ", "Escape", "ClickStop", "StopMnemonic"};
    return kNames[static_cast<std::size_t>(info.param)];
}

class BacklogTest : public WindowTest, public ::testing::WithParamInterface<StopInput> {
protected:
    // The input, queued behind whatever is waiting, as the window system would deliver it.
    void PostInput() {
        switch (GetParam()) {
            case StopInput::HoldQ: PostKey(Qt::Key_Q, Qt::NoModifier, "q"); break;
            case StopInput::Escape: PostKey(Qt::Key_Escape, Qt::NoModifier, "\x1b"); break;
            case StopInput::StopMnemonic: PostKey(Qt::Key_S, Qt::AltModifier, "s"); break;
            case StopInput::ClickStop: {
                auto* play = Control<QAbstractButton>(1031);
                const QPointF centre = QRectF(play->rect()).center();
                for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
                    QCoreApplication::postEvent(play, new QMouseEvent(type, centre, play->mapToGlobal(centre), Qt::LeftButton,
                                                                      held, Qt::NoModifier));
                }
                break;
            }
        }
    }

    void PostKey(Qt::Key key, Qt::KeyboardModifiers modifiers, const char* text) {
        QCoreApplication::postEvent(window.get(), new QKeyEvent(QEvent::KeyPress, key, modifiers, QString::fromLatin1(text)));
    }
};

// A renderer slower than the device: every buffer of the ring has come back before the input
// arrives. Returned buffers are rendered one per pass of the event loop, so the input is acted on
// after at most one of them, not after the whole backlog.
TEST_P(BacklogTest, InputBehindABacklogOfBufferReturnsActsAfterAtMostOneRender) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    in().output.softStop = false;  // every way of stopping then resets the device at once
    QTest::mouseClick(Control<QAbstractButton>(1031), Qt::LeftButton);
    ASSERT_TRUE(in().play.playing);
    device.TakeCalls();
    while (!device.queued.empty()) {
        const BufferReport report = device.PlayNext();
        PostWindowMessage(in().platform, kBufferDoneMessage, report.k, report.generation);
    }
    PostInput();
    for (int pass = 0; pass < 50 && device.open; ++pass) QTest::qWait(10);

    const std::vector<std::string> calls = device.TakeCalls();
    const auto reset = std::find(calls.begin(), calls.end(), "reset");
    ASSERT_NE(reset, calls.end()) << "the input was never acted on";
    const auto renders = std::count_if(calls.begin(), reset, [](const std::string& call) { return call.rfind("write", 0) == 0; });
    EXPECT_LE(renders, 1) << "buffers rendered before the input was acted on";
    EXPECT_FALSE(in().play.playing);
}

INSTANTIATE_TEST_SUITE_P(StopInputs, BacklogTest,
                         ::testing::Values(StopInput::HoldQ, StopInput::Escape, StopInput::ClickStop,
                                           StopInput::StopMnemonic),
                         StopInputName);

}  // namespace
}  // namespace morsello
