// The settings through the real window and QSettings: what a run changes in the dialog and the
// menu is there again in the next run.
#include <QComboBox>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

#include "gui/window_fixture.h"
#include "resources/menu_resource.h"
#include "settings/io_options_window.h"
#include "settings/qt_settings_store.h"

namespace morsello {
namespace {

// Checks that options changed in one run of the window are back in the next. SetUp points
// QSettings at a temporary directory and gives the base fixture a real store before the window
// opens. The tests then change the options dialog, leave through the Exit command and call Open
// again, which drops the old window and builds a new one on the same settings member, so the store
// is what carries the values from one window to the next.
class SettingsRoundTrip : public testing::WindowTest {
protected:
    void SetUp() override {
        QCoreApplication::setOrganizationName(QStringLiteral("Tonesmiths"));
        QCoreApplication::setApplicationName(QStringLiteral("Morsello"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(config.path.string()));
        settings = MakeQtSettingsStore();
        // Comes last: Open passes settings to the new window, so a store made afterwards would
        // miss it.
        WindowTest::SetUp();
    }
    void TearDown() override {
        QCoreApplication::setOrganizationName({});
        QCoreApplication::setApplicationName({});
    }

    // The I/O options dialog, changed as a user would, and confirmed.
    void ChangeOptions() {
        IOOptionsWindow options(in(), window.get());
        options.show();
        auto choose = [&options](int id, int position) {
            testing::ChooseInList(testing::DialogControl<QComboBox>(options, id), position);
        };
        choose(kSampleRateList, 1);        // 44100
        choose(kBufferSizeList, 1);        // 512
        choose(kOutputDeviceList, 2);      // device 1
        auto* count = dynamic_cast<QLineEdit*>(options.control(kBufferCountEdit));
        count->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(count, Qt::Key_Down);  // 7
        auto* channel = dynamic_cast<QLineEdit*>(options.control(kMidiChannelEdit));
        // Selected first so that the typed 5 replaces the channel instead of joining the digits
        // already there.
        channel->selectAll();
        QTest::keyClicks(channel, QStringLiteral("5"));
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);  // the user tabs on
        QApplication::sendEvent(channel, &leave);
        QTest::mouseClick(dynamic_cast<QAbstractButton*>(options.control(kMoveSlidersBox)), Qt::LeftButton);
        QTest::mouseClick(dynamic_cast<QPushButton*>(options.control(kDialogOk)), Qt::LeftButton);
        ASSERT_EQ(options.result(), QDialog::Accepted);
    }

    testing::TempDir config;
};

TEST_F(SettingsRoundTrip, WhatARunChangesIsThereInTheNext) {
    ChangeOptions();
    for (const int id : {kMenuOutputStereo, kMenuSoftStop, kMenuNumberedFiles}) Item(id)->trigger();
    window->runMenuCommand(kMenuExit);
    ASSERT_EQ(window->endResult(), 1);

    Open(WindowLayout::Large);
    const OutputConfig& output = in().output;
    EXPECT_EQ(output.rate, 44100);
    EXPECT_EQ(output.bufferFrames, 512);
    EXPECT_EQ(output.bufferCount, 7);
    EXPECT_EQ(output.device, 1);
    EXPECT_TRUE(output.stereo);
    EXPECT_FALSE(output.softStop);
    // Nothing in the first run touched this switch, so the check is that saving the others left it
    // alone.
    EXPECT_TRUE(output.restartLoopOnPlay);
    EXPECT_EQ(in().recording.sameFileMode, 0);
    EXPECT_EQ(in().midi.settings.channel, 5);
    EXPECT_FALSE(in().midi.settings.moveSliders);
    EXPECT_TRUE(in().midi.settings.monitorInput);
    // Playing opens the fake device, which shows that the restored options reach the sound output
    // and not just the configuration.
    QTest::mouseClick(Control<QAbstractButton>(1031), Qt::LeftButton);
    ASSERT_TRUE(in().play.playing);
    EXPECT_EQ(device.device, 1);
    EXPECT_EQ(device.bufferFrames, 512);
    EXPECT_EQ(device.format.channels, 2);
    EXPECT_EQ(device.format.samplesPerSecond, 44100u);
}

TEST_F(SettingsRoundTrip, TheOutputDeviceIsFoundAgainAfterTheListChangedOrder) {
    ChangeOptions();  // "Fake: second"
    window->runMenuCommand(kMenuExit);
    device.devices.names = {"Fake: plugged in", "Fake: third", "Fake: second", "Fake: first"};
    Open(WindowLayout::Large);
    // The device was number 1 when chosen and now stands third, so index 2 shows that the name is
    // what is looked up.
    EXPECT_EQ(in().output.device, 2);
    window->runMenuCommand(kMenuExit);
    device.devices.names = {"Fake: first"};
    Open(WindowLayout::Large);
    EXPECT_EQ(in().output.device, kDefaultDevice);
    // rfind with start 0 can match only at the front, so this tests a prefix and leaves the rest
    // of the message free.
    EXPECT_EQ(Pane(kMessagePane).rfind("Output device Fake: second not found", 0), 0u) << Pane(kMessagePane);
}

}  // namespace
}  // namespace morsello
