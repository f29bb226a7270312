// The real main window on the offscreen platform, with a fake sound device, message boxes and
// file dialogs answered by the test, and the moves a user makes on it.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/instrument.h"
#include "app/main_window.h"
#include "app/menu_rules.h"
#include "app/status_bar.h"
#include "params/slider_widget.h"
#include "support/fake_midi_in.h"
#include "support/fake_platform.h"
#include "support/fake_wave_out.h"
#include "support/memory_settings.h"
#include "support/wav_files.h"

namespace morsello::testing {

// A dialog's control by id, as the widget it is; a failure of the test when there is none.
template <class Widget, class Dialog>
Widget* DialogControl(const Dialog& dialog, int id) {
    auto* widget = dynamic_cast<Widget*>(dialog.control(id));
    EXPECT_NE(widget, nullptr) << "no control " << id;
    return widget;
}

// A choice in a drop-down list as the user makes it: the selection, then its notification.
inline void ChooseInList(QComboBox* list, int position) {
    list->setCurrentIndex(position);
    emit list->activated(position);
}

// Typing into an edit box in place of its text, the box having the keyboard focus.
inline void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { Open(WindowLayout::Large); }

    void Open(WindowLayout layout) {
        window.reset();
        std::filesystem::create_directories(dir.path / "Patches");
        // Boxes and file choices are the test's from the start: start-up can show boxes too.
        auto fakeDialogs = [this](PlatformSeam& seam) {
            seam.messageBox = [this](std::string_view title, std::string_view text, MessageButtons buttons) {
                messages.push_back({std::string(title), std::string(text), buttons});
                return Answer::Ok;
            };
            seam.chooseFile = [this](const FileChoice& choice) {
                choices.push_back(choice);
                return chosenFile;
            };
        };
        WindowSetup setup{layout, {dir.path.string() + "/", dir.path.string() + "/Patches/", dir.path.string()},
                          [this](const PlatformSeam&) { return device.Table(); }, settings,
                          [this](const PlatformSeam&) { return midiDevice.Table(); }, fakeDialogs};
        window = std::make_unique<MainWindow>(setup);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    Instrument& in() { return window->instrument(); }

    template <class Widget = QWidget>
    Widget* Control(int id) {
        auto* widget = dynamic_cast<Widget*>(window->control(id));
        EXPECT_NE(widget, nullptr) << "no control " << id;
        return widget;
    }

    SliderWidget* Slider(int id) { return Control<SliderWidget>(id); }

    std::string Pane(int part) { return window->status().text(part); }

    // The middle of one part of a slider: an arrow, the trough above or below the thumb, the thumb.
    static QPoint PointOf(SliderWidget* slider, QStyle::SubControl part) {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.subControls = QStyle::SC_All;
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.singleStep = slider->singleStep();
        option.pageStep = slider->pageStep();
        return slider->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, slider).center();
    }

    // A click: press, then release, which ends the gesture.
    static void Click(SliderWidget* slider, QStyle::SubControl part, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseClick(slider, Qt::LeftButton, keys, PointOf(slider, part));
        // The offscreen platform knows the keys only from input events: let Shift go again.
        if (keys.testFlag(Qt::ShiftModifier)) QTest::keyRelease(slider, Qt::Key_Shift);
    }

    // The thumb dragged to a position (a step away first when it is there already): Qt's slider
    // reports ThumbTrack for each place the thumb passes.
    static void DragTo(SliderWidget* slider, int32_t position) {
        if (slider->position() == position) slider->setSliderPosition(position == slider->minimum() ? position + 1 : position - 1);
        slider->setSliderPosition(position);
    }

    // Opens a popup so that its enabling and checking rules run, and closes it again.
    void OpenMenu(QMenu* menu) {
        menu->popup(window->mapToGlobal(QPoint(0, 0)));
        menu->hide();
    }

    QMenu* Popup(int index) { return window->menu().popups.at(index); }
    QAction* Item(int id) { return window->menu().items.at(id); }

    // The device plays its next n buffers and each report arrives as a posted message; the
    // event loop runs until every one of them is rendered.
    void PlayBuffers(int n) {
        for (int i = 0; i < n; ++i) {
            const BufferReport report = device.PlayNext();
            PostWindowMessage(in().platform, kBufferDoneMessage, report.k, report.generation);
        }
        QCoreApplication::processEvents();
        for (int pass = 0; pass <= n && window->waitingReturns() > 0; ++pass) QCoreApplication::processEvents();
    }

    std::vector<std::string> Titles() const {
        std::vector<std::string> titles;
        for (const ShownMessage& m : messages) titles.push_back(m.title);
        return titles;
    }

    TempDir dir;
    FakeWaveOut device;
    FakeMidiIn midiDevice;
    SettingsStore settings;  // none unless a test gives one
    std::unique_ptr<MainWindow> window;
    std::vector<ShownMessage> messages;
    std::vector<FileChoice> choices;
    std::optional<std::string> chosenFile;
};

}  // namespace morsello::testing
