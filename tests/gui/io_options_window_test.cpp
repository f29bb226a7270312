// The "I/O Options" dialog on the offscreen platform: its controls by id, typing, the arrows,
// OK and Cancel on the live records.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "gui/window_fixture.h"
#include "settings/io_options_window.h"

namespace morsello {
namespace {

// Works the dialog's controls by id and checks the live output settings, which follow each choice
// while the dialog is still open. Cancel and Escape therefore have to put the old settings back,
// and OK has to leave the new ones for the next play to use. The dialog is built directly and
// shown without blocking, so a test can act on it and look at the settings in turn.
class IOOptionsWindowTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        options = std::make_unique<IOOptionsWindow>(in(), window.get());
        options->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(options.get()));
    }

    template <class Widget>
    Widget* Part(int id) { return testing::DialogControl<Widget>(*options, id); }

    void Choose(int id, int position) { testing::ChooseInList(Part<QComboBox>(id), position); }

    // Types into an edit box and leaves it by the keyboard.
    void TypeAndLeave(int id, const QString& text) {
        testing::TypeInto(Part<QLineEdit>(id), text);
        // Leaving the box is what makes it take the text; the device list is just somewhere for
        // the focus to go, and its choice stays as it was.
        Part<QComboBox>(kOutputDeviceList)->setFocus(Qt::TabFocusReason);
    }

    std::string Latency() { return Part<QLineEdit>(kLatencyText)->text().toStdString(); }

    std::unique_ptr<IOOptionsWindow> options;
};

TEST_F(IOOptionsWindowTest, ControlsShowTheOutputAsItIs) {
    EXPECT_EQ(options->windowTitle().toStdString(), "I/O Options");
    EXPECT_TRUE(Part<QGroupBox>(kSoundOutputGroup)->font().bold());
    EXPECT_TRUE(Part<QGroupBox>(kMidiInputGroup)->font().bold());
    EXPECT_FALSE(Part<QComboBox>(kOutputDeviceList)->font().bold());
    auto* devices = Part<QComboBox>(kOutputDeviceList);
    ASSERT_EQ(devices->count(), 3);
    EXPECT_EQ(devices->itemText(0).toStdString(), "Fake: default");
    EXPECT_EQ(devices->currentIndex(), 1);
    EXPECT_EQ(Part<QComboBox>(kSampleRateList)->currentText().toStdString(), "22050");
    EXPECT_EQ(Part<QComboBox>(kBufferSizeList)->currentText().toStdString(), "4096");
    EXPECT_EQ(Part<QLineEdit>(kBufferCountEdit)->text().toStdString(), "8");
    EXPECT_TRUE(Part<QLineEdit>(kLatencyText)->isReadOnly());
    // Buffer frames times count over the rate: 4096 * 8 / 22050 is about 1.486.
    EXPECT_EQ(Latency(), "Latency: 1.49 s");
    EXPECT_EQ(Part<QComboBox>(kMidiDeviceList)->itemText(0).toStdString(), "None");
}

TEST_F(IOOptionsWindowTest, TypingArrowsAndListsChangeTheLiveOutput) {
    Choose(kSampleRateList, 1);
    EXPECT_EQ(in().output.rate, 44100);
    // The same 32768 frames at 44100 per second last about 0.743 s.
    EXPECT_EQ(Latency(), "Latency: 0.74 s");

    // One more than the most allowed: the setting stays at 8 and the box goes back to showing it.
    TypeAndLeave(kBufferCountEdit, "17");
    EXPECT_EQ(in().output.bufferCount, 8);
    EXPECT_EQ(Part<QLineEdit>(kBufferCountEdit)->text().toStdString(), "8");
    TypeAndLeave(kBufferCountEdit, "16");
    EXPECT_EQ(in().output.bufferCount, 16);
    EXPECT_EQ(Latency(), "Latency: 0.74 s");  // typing does not refresh it

    auto* count = Part<QLineEdit>(kBufferCountEdit);
    count->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(count, Qt::Key_Down);
    EXPECT_EQ(in().output.bufferCount, 15);
    EXPECT_EQ(count->text().toStdString(), "15");
    // An arrow step does refresh the text: 4096 * 15 / 44100 is about 1.393.
    EXPECT_EQ(Latency(), "Latency: 1.39 s");
    QTest::keyClick(count, Qt::Key_Up);
    QTest::keyClick(count, Qt::Key_Up);  // no further than 16
    EXPECT_EQ(in().output.bufferCount, 16);
}

TEST_F(IOOptionsWindowTest, CancelAfterChangingEverythingLeavesTheOutputAsItWas) {
    // A copy made before the first choice, since the choices below write to the live settings.
    const OutputConfig before = in().output;
    Choose(kOutputDeviceList, 0);
    Choose(kSampleRateList, 6);
    Choose(kBufferSizeList, 0);
    TypeAndLeave(kBufferCountEdit, "3");
    QTest::mouseClick(Part<QPushButton>(kDialogCancel), Qt::LeftButton);
    EXPECT_FALSE(options->isVisible());
    EXPECT_EQ(in().output.device, before.device);
    EXPECT_EQ(in().output.rate, before.rate);
    EXPECT_EQ(in().output.bufferFrames, before.bufferFrames);
    EXPECT_EQ(in().output.bufferCount, before.bufferCount);
}

TEST_F(IOOptionsWindowTest, EscapeIsCancel) {
    Choose(kSampleRateList, 0);
    QTest::keyClick(options.get(), Qt::Key_Escape);
    EXPECT_FALSE(options->isVisible());
    // The rate the fixture starts with, as the first test shows.
    EXPECT_EQ(in().output.rate, 22050);
}

TEST_F(IOOptionsWindowTest, OkTakesTheNewBuffersForTheNextPlay) {
    Choose(kBufferSizeList, 1);
    TypeAndLeave(kBufferCountEdit, "4");
    QTest::mouseClick(Part<QPushButton>(kDialogOk), Qt::LeftButton);
    EXPECT_FALSE(options->isVisible());
    EXPECT_EQ(options->result(), QDialog::Accepted);
    // The main window's Play button; the new buffers are seen on the device only once a play opens
    // it.
    QTest::mouseClick(Control<QAbstractButton>(1031), Qt::LeftButton);
    ASSERT_TRUE(in().play.playing);
    EXPECT_EQ(device.bufferFrames, 512);
    // One queued buffer for each of the four just typed in, all there as soon as Play has been
    // clicked.
    EXPECT_EQ(device.queued.size(), 4u);
}

}  // namespace
}  // namespace morsello
