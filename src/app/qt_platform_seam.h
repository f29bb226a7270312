// The platform seam filled with Qt: message boxes, file dialogs, posted window messages,
// controls by id, the status bar and the state of the Shift and Q keys.
#pragma once

#include <QEvent>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>

#include "app/platform_seam.h"

class QFileDialog;
class QWidget;

namespace morsello {

class StatusBar;
struct WaitingMessages;
struct WindowControls;

// A numbered window message, posted to the main window as a Qt event.
class WindowMessageEvent : public QEvent {
public:
    static QEvent::Type EventType();

    WindowMessageEvent(int message, intptr_t wParam, intptr_t lParam);

    const int message;
    const intptr_t wParam;
    const intptr_t lParam;
};

// Whether the Q key is held down anywhere in the application, for the hard stop at a buffer
// return. Installed as an event filter on the application.
class KeyTracker : public QObject {
public:
    bool qDown() const { return q.load(std::memory_order_relaxed); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::atomic<bool> q{false};
};

struct SeamTargets {
    QWidget* window;                  // owns the message boxes and dialogs, receives posted messages
    const WindowControls* controls;
    StatusBar* status;
    WaitingMessages* waiting;         // counts posted messages for their coalescing
    const KeyTracker* keys;
    std::function<void(int result)> endProgram;
    // A control of the gesture window while it is open (its Play and Record switches are set by
    // the play cycle and the recording as well); nullptr for any other id and while it is closed.
    std::function<QWidget*(int id)> dialogControl;
};

// The entries that address controls by id, over a way of finding a control by its id: texts,
// checks, enabling, edit boxes and drop-down lists. The main window's seam and its dialogs' use it.
void FillControlEntries(PlatformSeam& seam, const std::function<QWidget*(int id)>& find);

// Every target must outlive the seam. postMessage may be called from any thread.
PlatformSeam MakeQtPlatformSeam(const SeamTargets& targets);

// The file-open (or save) dialog for a choice: Qt's own dialog, so that filter patterns match
// without regard to letter case. filter holds "Description (pattern)" entries joined by ";;".
QFileDialog* MakeFileDialog(QWidget* parent, const FileChoice& choice);

}  // namespace morsello
