// The Qt side of the platform seam.
#include "app/qt_platform_seam.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>

#include <chrono>

#include "app/qt_text.h"
#include "app/status_bar.h"
#include "app/window_layout.h"
#include "app/window_messages.h"
#include "params/slider_widget.h"

namespace morsello {

namespace {

// Fills the seam's table with lambdas that turn each request into Qt calls. A request for a
// control goes from its id through a find function to a widget, and then through a cast to the
// class it needs. Message boxes and file choices run modally and translate Qt's result into the
// seam's own types. Posted messages travel through Qt's event queue as WindowMessageEvent, while
// KeyTracker watches the application's events to keep the state of Q that isKeyDown reads.
QMessageBox::StandardButtons ButtonsOf(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok: return QMessageBox::Ok;
        case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

Answer AnswerOf(int button) {
    switch (button) {
        case QMessageBox::Cancel: return Answer::Cancel;
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return Answer::Ok;
    }
}

// Closing a box with the title bar or Escape answers as its Cancel (or No, or OK) would.
QMessageBox::StandardButton EscapeButtonOf(MessageButtons buttons) {
    // Each case must name a button that ButtonsOf puts into the same box. The default serves
    // OkCancel and YesNoCancel, which both have a Cancel.
    switch (buttons) {
        case MessageButtons::Ok: return QMessageBox::Ok;
        case MessageButtons::YesNo: return QMessageBox::No;
        default: return QMessageBox::Cancel;
    }
}

Answer ShowBox(QWidget* owner, std::string_view title, std::string_view text, MessageButtons buttons) {
    QMessageBox box(QMessageBox::NoIcon, ToQString(title), ToQString(text), ButtonsOf(buttons), owner);
    box.setEscapeButton(EscapeButtonOf(buttons));
    return AnswerOf(box.exec());
}

// A radio button of an exclusive group can only be unchecked with the group's rule off.
void SetCheck(QAbstractButton* button, bool checked) {
    QButtonGroup* group = button->group();
    if (!checked && button->isChecked() && group && group->exclusive()) {
        // This leaves the group with no button checked. The rule is restored at once, so that
        // checking a button later still unchecks the others.
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(true);
        return;
    }
    button->setChecked(checked);
}

// The casts are tried in turn until one fits; a control of none of these classes is left
// unchanged.
void SetText(QWidget* control, std::string_view text) {
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(ToQString(text));
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(ToQString(text));
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(ToQString(text));
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(ToQString(text));
}

std::optional<std::string> Choose(QWidget* owner, const FileChoice& choice) {
    QFileDialog* dialog = MakeFileDialog(owner, choice);
    // exec runs its own event loop, so timers and posted messages are still handled while the user
    // chooses. An accepted dialog without a selected file counts as cancelled.
    const bool chosen = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    const std::optional<std::string> path =
        chosen ? std::optional<std::string>(dialog->selectedFiles().first().toStdString()) : std::nullopt;
    // The path has been copied out by now. Without the delete, a dialog with an owner would stay
    // in memory until that owner is destroyed.
    delete dialog;
    return path;
}

// A control of the main window, else of the open dialog.
QWidget* ControlOf(const SeamTargets& t, int id) {
    if (QWidget* control = FindControl(*t.controls, id)) return control;
    return t.dialogControl ? t.dialogControl(id) : nullptr;
}

}  // namespace

// Each lambda keeps its own copy of find and looks the control up on every call, so no widget
// pointer outlives a closed dialog. An id without a control, or with one of an unsuitable class,
// is ignored; controlText then returns an empty string.
void FillControlEntries(PlatformSeam& seam, const std::function<QWidget*(int id)>& find) {
    seam.setControlText = [find](int id, std::string_view text) {
        if (QWidget* control = find(id)) SetText(control, text);
    };
    seam.setControlCheck = [find](int id, bool checked) {
        if (auto* button = qobject_cast<QAbstractButton*>(find(id))) SetCheck(button, checked);
    };
    seam.setControlEnabled = [find](int id, bool enabled) {
        if (QWidget* control = find(id)) control->setEnabled(enabled);
    };
    seam.controlText = [find](int id) {
        auto* edit = qobject_cast<QLineEdit*>(find(id));
        return edit ? edit->text().toStdString() : std::string();
    };
    seam.replaceSelectedText = [find](int id, std::string_view text) {
        // insert removes the selection first: with "bc" selected in "abcd", inserting "x" gives
        // "axd".
        if (auto* edit = qobject_cast<QLineEdit*>(find(id))) edit->insert(ToQString(text));
    };
    seam.selectAllText = [find](int id) {
        if (auto* edit = qobject_cast<QLineEdit*>(find(id))) {
            edit->setFocus();
            edit->selectAll();
        }
    };
    // What the program puts into a list is no choice of the user's: no signal.
    seam.setListItems = [find](int id, const std::vector<std::string>& items) {
        if (auto* list = qobject_cast<QComboBox*>(find(id))) {
            const QSignalBlocker blocker(list);
            list->clear();
            for (const std::string& item : items) list->addItem(ToQString(item));
            // Adding the first item to an empty combo box selects it, so the selection has to be
            // cleared after the loop.
            list->setCurrentIndex(-1);
        }
    };
    seam.setListSelection = [find](int id, int index) {
        if (auto* list = qobject_cast<QComboBox*>(find(id))) {
            const QSignalBlocker blocker(list);
            list->setCurrentIndex(index);
        }
    };
}

QEvent::Type WindowMessageEvent::EventType() {
    // registerEventType hands out a new number on every call, so the static keeps one for the
    // whole run. Its initialisation is thread-safe, which matters because an audio or MIDI thread
    // may be the first to post.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

WindowMessageEvent::WindowMessageEvent(int message, intptr_t wParam, intptr_t lParam)
    : QEvent(EventType()), message(message), wParam(wParam), lParam(lParam) {}

bool KeyTracker::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A held key repeats as further release and press events. Skipping these keeps q true from
        // the first press to the real release. Relaxed order is enough, since the flag guards no
        // other data.
        if (key->key() == Qt::Key_Q && !key->isAutoRepeat()) q.store(type == QEvent::KeyPress, std::memory_order_relaxed);
    } else if (type == QEvent::ApplicationDeactivate) {
        q.store(false, std::memory_order_relaxed);  // a release elsewhere is never seen
    }
    return QObject::eventFilter(watched, event);
}

QFileDialog* MakeFileDialog(QWidget* parent, const FileChoice& choice) {
    auto* dialog = new QFileDialog(parent, ToQString(choice.title), ToQString(choice.initialDirectory));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // "Wave files (*.wav);;All files (*)" becomes two filters; a trailing ";;" adds no blank one.
    dialog->setNameFilters(ToQString(choice.filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts));
    return dialog;
}

PlatformSeam MakeQtPlatformSeam(const SeamTargets& targets) {
    // The lambdas capture this copy, so the caller's struct may go away, but not the objects its
    // pointers name.
    const SeamTargets t = targets;
    PlatformSeam seam;
    seam.messageBox = [t](std::string_view title, std::string_view text, MessageButtons buttons) {
        return ShowBox(t.window, title, text, buttons);
    };
    seam.postMessage = [t](int message, intptr_t wParam, intptr_t lParam) {
        // Noted before posting, because the main thread may handle the event as soon as it is in
        // the queue.
        NotePosted(*t.waiting, message);
        // postEvent may be called from any thread and takes ownership of the event, which must
        // therefore be on the heap. The window receives it later, from its event loop.
        QCoreApplication::postEvent(t.window, new WindowMessageEvent(message, wParam, lParam));
    };
    // The main window's controls, else the open dialog's.
    FillControlEntries(seam, [t](int id) { return ControlOf(t, id); });
    seam.setStatusText = [t](int pane, std::string_view text) { t.status->setText(pane, text); };
    seam.setSliderPosition = [t](int id, int32_t position) {
        // An id that maps to no parameter is ignored.
        if (const std::optional<ParamId> param = SliderParam(id)) t.controls->sliders[Index(*param)]->showPosition(position);
    };
    seam.chooseFile = [t](const FileChoice& choice) { return Choose(t.window, choice); };
    seam.isKeyDown = [t](Key key) {
        if (key == Key::Q) return t.keys->qDown();
        // Asks for the modifier state at this moment, not the state as of the last event handled.
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    };
    seam.endProgram = t.endProgram;
    seam.monotonicNanoseconds = [] {
        // The steady clock never runs backwards, but its starting point is arbitrary, so only
        // differences between two readings mean anything.
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    return seam;
}

}  // namespace morsello
