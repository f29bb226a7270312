// The sound view on the real window: where it stands, its menu switch, the overview of a loaded
// sound handed back from the worker, and the snapshot it shows after the buffers played.
#include "window_fixture.h"

#include <QGroupBox>

#include "app/sound_view.h"
#include "resources/strings.h"
#include "resources/menu_resource.h"
#include "soundfile/sound_overview.h"

namespace morsello {
namespace {

using testing::WindowTest;

SoundView* ViewOf(MainWindow& window) { return dynamic_cast<SoundView*>(window.control(kSoundViewControl)); }

// Lets the worker finish and its result arrive on the main thread.
bool OverviewArrives(SoundView* view) {
    for (int i = 0; i < 500 && view->overviewPending(); ++i) QTest::qWait(10);
    return !view->overviewPending();
}

TEST_F(WindowTest, TheSoundViewStandsBelowThePanelAndTheMenuSwitchesIt) {
    SoundView* view = ViewOf(*window);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(window->soundView(), view);
    EXPECT_TRUE(view->isVisible());
    // Below every group, inside the panel, as wide as the groups.
    const QWidget* panel = window->centralWidget();
    EXPECT_TRUE(panel->rect().contains(view->geometry()));
    for (const int group : {1092, 1096, 1097}) EXPECT_GT(view->y(), Control(group)->geometry().bottom()) << group;
    EXPECT_GT(view->width(), panel->width() * 9 / 10);
    EXPECT_TRUE(Item(kMenuSoundView)->isChecked());

    const int shownHeight = window->height();
    window->runMenuCommand(kMenuSoundView);
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(in().soundViewShown);
    EXPECT_LT(window->height(), shownHeight - view->height() + 1);
    OpenMenu(Popup(2));
    EXPECT_FALSE(Item(kMenuSoundView)->isChecked());
    EXPECT_EQ(Pane(kMessagePane), "");

    window->runMenuCommand(kMenuSoundView);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(window->height(), shownHeight);
}

TEST_F(WindowTest, TheSoundViewHasItsHelpInTheMenu) {
    EXPECT_EQ(Popup(2)->title().toStdString(), "&View");
    EXPECT_EQ(LoadString(kMenuSoundView), "Show the soundfile's waveform with the loop and the grains now sounding");
}

TEST_F(WindowTest, ALoadedSoundGetsItsOverviewFromTheWorker) {
    SoundView* view = ViewOf(*window);
    ASSERT_TRUE(OverviewArrives(view));
    EXPECT_EQ(view->overview().size(), static_cast<size_t>(kOverviewColumns));  // the test tone's

    // A stereo sound of 8192 frames: a square wave of 1000 in the first half, silence after it.
    std::vector<int16_t> samples;
    for (int frame = 0; frame < 8192; ++frame) {
        const int16_t level = frame < 4096 ? (frame % 2 == 0 ? 1000 : -1000) : 0;
        samples.push_back(level);
        samples.push_back(level);
    }
    chosenFile = dir.Write("square.wav", testing::PcmWav(samples, testing::FormatFields{1, 2, 22050}));
    window->runMenuCommand(kMenuLoadSound);
    ASSERT_EQ(in().soundPath, *chosenFile);
    view->look();
    ASSERT_TRUE(OverviewArrives(view));
    const std::vector<OverviewColumn>& overview = view->overview();
    ASSERT_EQ(overview.size(), static_cast<size_t>(kOverviewColumns));
    EXPECT_EQ(overview.front().low, -1000);
    EXPECT_EQ(overview.front().high, 1000);
    EXPECT_EQ(overview[kOverviewColumns / 2 - 1].high, 1000);
    EXPECT_EQ(overview[kOverviewColumns / 2].high, 0);
    EXPECT_EQ(overview.back().low, 0);
}

TEST_F(WindowTest, TheViewShowsTheSnapshotOfTheLastBuffer) {
    SoundView* view = ViewOf(*window);
    QTest::mouseClick(Control<QAbstractButton>(1031), Qt::LeftButton);
    ASSERT_TRUE(in().play.playing);
    PlayBuffers(3);
    view->look();
    const SoundSnapshot& shown = view->shown();
    EXPECT_EQ(shown.buffers, in().soundSnapshot.buffers);
    EXPECT_GE(shown.buffers, 3u);
    EXPECT_EQ(shown.loopLength, in().engine.loopLength);
    EXPECT_EQ(shown.markCount, std::min(in().engine.activeGrainCount, kSnapshotGrains));
    EXPECT_GT(shown.markCount, 0);
}

class CompactSoundView : public WindowTest {
protected:
    void SetUp() override { Open(WindowLayout::Compact); }
};

TEST_F(CompactSoundView, TheCompactLayoutHasNoViewAndGreysItsItem) {
    EXPECT_EQ(window->control(kSoundViewControl), nullptr);
    EXPECT_EQ(window->soundView(), nullptr);
    OpenMenu(Popup(2));
    EXPECT_FALSE(Item(kMenuSoundView)->isEnabled());
}

}  // namespace
}  // namespace morsello
