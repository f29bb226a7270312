// The menu of the real window: its items, the rules each time it opens while playing and
// recording, and the help texts while an item is highlighted.
#include "window_fixture.h"

#include "resources/menu_resource.h"
#include "resources/strings.h"

namespace morsello {
namespace {

using testing::WindowTest;

// Pairs the two flags so that one expectation checks both. The defaulted comparison goes member by
// member, so a difference in either flag fails the test.
struct ItemState {
    bool enabled;
    bool checked;
    bool operator==(const ItemState&) const = default;
};

// Flattens the menu bar into one list: a popup's title, then its entries, with "-" for a separator
// and two leading spaces for an entry of a submenu. A missing, added or moved item therefore shows
// up as a difference in the list.
TEST_F(WindowTest, TheMenuHasEveryItemInOrder) {
    std::vector<std::string> texts;
    for (QMenu* popup : window->menu().popups) {
        texts.push_back(popup->title().toStdString());
        for (QAction* action : popup->actions()) {
            if (action->isSeparator()) {
                texts.push_back("-");
                continue;
            }
            texts.push_back(action->text().toStdString());
            // The submenu's own text is already in the list, so "Input &Stereo" comes just before
            // "  &Left Channel". Only this one level of nesting is walked.
            if (QMenu* sub = action->menu())
                for (QAction* inner : sub->actions()) texts.push_back("  " + inner->text().toStdString());
        }
    }
    const std::vector<std::string> expected = {
        "F&ile", "Load &Wav Soundfile...", "-", "E&xit\tEsc",
        "Co&mmand", "Open &Gesture Window", "-", "Use &Test Tone", "Input &Stereo", "  &Left Channel",
        "  &Right Channel", "Output &Stereo", "Use &Numbered Out Files", "G&rain Generation Options",
        "  S&ync Grain To Loop Start", "  &Restart Loop On Play", "  &Soft Stop Play", "-",
        "Use MIDI Program &Change", "Configure &MIDI Response...", "I/O &Options...",
        "&View", "&Sound View",
        "He&lp", "&About"};
    EXPECT_EQ(texts, expected);
    // "Input &Stereo" is the fourth entry of "Co&mmand".
    EXPECT_EQ(Popup(1)->actions().at(3)->menu(), window->menu().inputStereo);
}

TEST_F(WindowTest, TheRulesRunEachTimeTheMenuOpensWhilePlayingAndRecording) {
    // Reads the flags as the last opening of the menu left them, so OpenMenu has to come between a
    // change and its check.
    auto state = [this](int id) { return ItemState{Item(id)->isEnabled(), Item(id)->isChecked()}; };
    OpenMenu(Popup(1));
    EXPECT_EQ(state(kMenuTestTone), (ItemState{false, true}));
    EXPECT_EQ(state(kMenuOutputStereo), (ItemState{true, false}));
    EXPECT_EQ(state(kMenuSoftStop), (ItemState{true, true}));
    // A submenu is greyed through the action that stands for it in its parent popup.
    EXPECT_FALSE(window->menu().inputStereo->menuAction()->isEnabled());
    EXPECT_EQ(state(kMenuProgramChange), (ItemState{true, true}));
    EXPECT_EQ(state(kMenuMidiResponse), (ItemState{true, false}));
    EXPECT_TRUE(Item(kMenuIoOptions)->isEnabled());
    EXPECT_TRUE(Item(kMenuGestureWindow)->isEnabled());

    QTest::mouseClick(Control<QAbstractButton>(1031), Qt::LeftButton);
    ASSERT_TRUE(in().play.playing);
    EXPECT_EQ(Control<QAbstractButton>(1031)->text().toStdString(), "&Stop");
    EXPECT_TRUE(Control<QAbstractButton>(1031)->isChecked());
    OpenMenu(Popup(0));
    EXPECT_FALSE(Item(kMenuLoadSound)->isEnabled());
    OpenMenu(Popup(1));
    EXPECT_FALSE(Item(kMenuOutputStereo)->isEnabled());
    // Playing alone leaves this item enabled; it goes grey below, once recording has started as
    // well.
    EXPECT_TRUE(Item(kMenuNumberedFiles)->isEnabled());
    EXPECT_FALSE(Item(kMenuIoOptions)->isEnabled());
    EXPECT_FALSE(Item(kMenuMidiResponse)->isEnabled());
    EXPECT_FALSE(Item(kMenuGestureWindow)->isEnabled());

    QTest::mouseClick(Control<QAbstractButton>(1032), Qt::LeftButton);
    ASSERT_TRUE(in().recording.recording);
    EXPECT_TRUE(Control<QAbstractButton>(1032)->isChecked());
    OpenMenu(Popup(1));
    EXPECT_FALSE(Item(kMenuNumberedFiles)->isEnabled());

    QTest::mouseClick(Control<QAbstractButton>(1031), Qt::LeftButton);  // soft stop: still open
    OpenMenu(Popup(0));
    // The button is back at "&Play" while loading stays greyed, so the label alone does not tell
    // that playback is over.
    EXPECT_FALSE(Item(kMenuLoadSound)->isEnabled());
    EXPECT_EQ(Control<QAbstractButton>(1031)->text().toStdString(), "&Play");
    // The count is taken before the call, so buffers queued during this round are left for the
    // second one.
    PlayBuffers(static_cast<int>(device.queued.size()));  // the grains die away, the device closes
    PlayBuffers(static_cast<int>(device.queued.size()));
    ASSERT_FALSE(in().play.playing);
    // Recording alone does not keep a sound from being loaded, but it still holds the two output
    // items checked below.
    OpenMenu(Popup(0));
    EXPECT_TRUE(Item(kMenuLoadSound)->isEnabled());
    OpenMenu(Popup(1));
    EXPECT_FALSE(Item(kMenuOutputStereo)->isEnabled());  // still recording
    EXPECT_FALSE(Item(kMenuIoOptions)->isEnabled());

    QTest::mouseClick(Control<QAbstractButton>(1032), Qt::LeftButton);
    EXPECT_FALSE(in().recording.recording);
    OpenMenu(Popup(1));
    EXPECT_EQ(state(kMenuOutputStereo), (ItemState{true, false}));
    EXPECT_EQ(state(kMenuNumberedFiles), (ItemState{true, false}));
    EXPECT_TRUE(Item(kMenuIoOptions)->isEnabled());
}

TEST_F(WindowTest, ToggledOptionsShowTheirChecksNextTimeTheMenuOpens) {
    for (const int id : {kMenuNumberedFiles, kMenuSyncGrain, kMenuRestartLoop, kMenuSoftStop, kMenuOutputStereo}) {
        // Opened first so that the old check is up to date, and again after the trigger to see the
        // new one.
        OpenMenu(Popup(1));
        const bool before = Item(id)->isChecked();
        Item(id)->trigger();
        OpenMenu(Popup(1));
        EXPECT_EQ(Item(id)->isChecked(), !before) << id;
    }
    // The options themselves, each toggled once: soft stop was on and is now off. A checked
    // numbered files item goes with a sameFileMode of 0.
    EXPECT_EQ(in().recording.sameFileMode, 0);
    EXPECT_TRUE(in().engine.syncGrainToLoop);
    EXPECT_FALSE(in().output.restartLoopOnPlay);
    EXPECT_FALSE(in().output.softStop);
    EXPECT_TRUE(in().output.stereo);
}

TEST_F(WindowTest, AHighlightedItemShowsItsHelpAndClearsPane2) {
    // Puts text in the value pane, so that finding it empty later proves it was cleared.
    Click(Slider(1507), QStyle::SC_ScrollBarSubLine);
    ASSERT_FALSE(Pane(kValuePane).empty());
    QMenu* command = Popup(1);
    // Shows the popup without waiting for a choice, so the test can go on and move the mouse over
    // it.
    command->popup(window->mapToGlobal(QPoint(0, 0)));
    const auto pointAt = [command](QAction* action) { return command->actionGeometry(action).center(); };
    // Greyed or not, the mouse over an item shows its help.
    for (const int id : {kMenuTestTone, kMenuOutputStereo, kMenuIoOptions, kMenuGestureWindow, kMenuSoftStop}) {
        QAction* action = Item(id);
        // This item sits in a submenu, so the command popup has no place to point at for it. The
        // submenu is opened and the item made active there instead.
        if (id == kMenuSoftStop) {
            command->setActiveAction(window->menu().submenus.at(1)->menuAction());
            window->menu().submenus.at(1)->popup(command->mapToGlobal(QPoint(0, 0)));
            window->menu().submenus.at(1)->setActiveAction(action);  // by keyboard, into the submenu
        } else {
            QTest::mouseMove(command, pointAt(action));
        }
        EXPECT_EQ(Pane(kMessagePane), std::string(LoadString(id))) << id;
        // Without this, a missing help string would pass the comparison above as empty against
        // empty.
        EXPECT_FALSE(Pane(kMessagePane).empty());
        EXPECT_TRUE(Pane(kValuePane).empty());
    }
    QTest::mouseMove(command, pointAt(window->menu().inputStereo->menuAction()));  // a submenu has no help
    EXPECT_TRUE(Pane(kMessagePane).empty());
    // Brings a help text back, so that closing the menu has something to clear.
    command->setActiveAction(Item(kMenuNumberedFiles));
    EXPECT_EQ(Pane(kMessagePane),
              "Switch between using numbered output files (01-99) or reusing the same file every time.");
    command->hide();  // closing the menu selects nothing
    EXPECT_TRUE(Pane(kMessagePane).empty());

    QMenu* file = Popup(0);
    file->popup(window->mapToGlobal(QPoint(0, 0)));
    file->setActiveAction(Item(kMenuExit));
    EXPECT_EQ(Pane(kMessagePane), "Quits program");
    file->hide();
}

}  // namespace
}  // namespace morsello
