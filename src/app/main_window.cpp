// The main window's creation and its message routing.
#include "app/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>
#include <QShortcut>
#include <QShortcutEvent>

#include "app/instrument.h"
#include "app/menu_commands.h"
#include "app/menu_rules.h"
#include "app/mnemonic_click.h"
#include "app/qt_text.h"
#include "app/sound_view.h"
#include "app/start_up.h"
#include "app/status_bar.h"
#include "gesture/gesture_window.h"
#include "midi/midi_device.h"
#include "midi/midi_input.h"
#include "midi/response_window.h"
#include "output/play_cycle.h"
#include "params/slider_widget.h"
#include "patches/bank_controls.h"
#include "resources/menu_resource.h"
#include "resources/strings.h"
#include "settings/io_options_window.h"

namespace morsello {

namespace {

// Height of the sound view strip and the room below it, in dialog units.
constexpr double kSoundViewHeight = 44;
constexpr double kSoundViewMargin = 3;

// The first local file a drag carries; empty when it carries none.
QString DroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

void ShowBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Posted by the window to itself: render the oldest buffer return that waits.
QEvent::Type RenderEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace

MainWindow::MainWindow(const WindowSetup& setup) : windowLayout(setup.layout), run(std::make_unique<Instrument>()) {
    setWindowTitle(QStringLiteral("Morsello"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFont(WindowFont(windowLayout, font()));
    qApp->installEventFilter(&keys);

    mainMenu = BuildMainMenu(menuBar());
    panel = new QWidget(this);
    setCentralWidget(panel);
    statusParts = new StatusBar(this);
    setStatusBar(statusParts);
    controls = BuildWindowPanel(panel, windowLayout);
    panel->setFixedSize(controls.size);
    if (windowLayout == WindowLayout::Large) {
        view = new SoundView(*run, panel);
        const DialogUnits du = DialogUnitsOf(*panel);
        const int margin = du.x(kSoundViewMargin);
        view->setGeometry(margin, controls.size.height(), controls.size.width() - 2 * margin, du.y(kSoundViewHeight));
        view->hide();
        controls.byId[kSoundViewControl] = view;
    }
    setAcceptDrops(true);

    run->platform = MakeQtPlatformSeam({this, &controls, statusParts, &waiting, &keys,
                                        [this](int result) { endProgram(result); },
                                        [this](int id) { return gesture ? gesture->control(id) : nullptr; }});
    if (setup.adjustSeam) setup.adjustSeam(run->platform);
    if (setup.makeWaveOut) run->waveOut = setup.makeWaveOut(run->platform);
    if (setup.makeMidiIn) run->midiIn = setup.makeMidiIn(run->platform);
    run->settings = setup.settings;
    connectControls();
    connectMenu();
    new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { runMenuCommand(kCancelCommand); });

    StartInstrument(*run, setup.directories);
    refresh();
    showSoundView();
}

MainWindow::~MainWindow() {
    // The edit may still have the focus when the panel goes: its last focus loss is no event.
    control(kBankNameEdit)->removeEventFilter(this);
    // The devices go before the window they report to: MIDI input first, since a note could
    // start the output again. A soft stop at exit leaves the device playing out the ring: close
    // it, and let it go before the buffers it reads.
    CloseMIDIinput(*run);
    run->midiIn = MidiIn{};
    CloseOutput(*run);
    run->waveOut = WaveOut{};
    run.reset();
    qApp->removeEventFilter(&keys);
}

void MainWindow::connectControls() {
    for (SliderWidget* slider : controls.sliders) {
        slider->setToolTip(ToQString(LoadString(slider->controlId())));
        slider->setScrollHandler([this, slider](ScrollCode code, int32_t position, int16_t thumb) {
            OnSliderScroll(*run, slider->controlId(), code, position, thumb);
        });
    }
    for (const auto& [id, widget] : controls.byId) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            connect(button, &QAbstractButton::clicked, this,
                    [this, id = id] { onControlEvent(id, ControlNotification::Clicked); });
            button->installEventFilter(this);  // for its mnemonic
            if (const std::string_view help = LoadString(id); !help.empty() && !qobject_cast<QRadioButton*>(button))
                button->setToolTip(ToQString(help));
        }
    }
    // The edit's text set by the program is no typing: only textEdited counts. Leaving the edit
    // is seen by the event filter.
    auto* name = qobject_cast<QLineEdit*>(control(kBankNameEdit));
    connect(name, &QLineEdit::textEdited, this, [this] { onControlEvent(kBankNameEdit, ControlNotification::Other); });
    name->installEventFilter(this);
}

void MainWindow::connectMenu() {
    std::vector<QMenu*> menus = mainMenu.popups;
    menus.insert(menus.end(), mainMenu.submenus.begin(), mainMenu.submenus.end());
    for (QMenu* menu : menus) {
        connect(menu, &QMenu::aboutToShow, this, [this] { applyMenuStates(); });
        connect(menu, &QMenu::hovered, this, [this](QAction* action) { showMenuHelp(CommandOf(action)); });
        // Greyed items are never highlighted by Qt, but their help is shown all the same.
        menu->installEventFilter(this);
    }
    for (QMenu* popup : mainMenu.popups) {
        // A menu that closes selects nothing, which clears the help.
        connect(popup, &QMenu::aboutToHide, this, [this] { showMenuHelp(0); });
    }
    for (const auto& [id, action] : mainMenu.items)
        connect(action, &QAction::triggered, this, [this, id = id] { runMenuCommand(id); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Shortcut) {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button && ClickForMnemonic(*button, static_cast<const QShortcutEvent&>(*event))) return true;
    }
    auto* menu = qobject_cast<QMenu*>(watched);
    if (menu && event->type() == QEvent::MouseMove) {
        const QAction* action = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (action && !action->isEnabled()) showMenuHelp(CommandOf(action));
    } else if (watched == control(kBankNameEdit) && event->type() == QEvent::FocusOut) {
        // A message box or a menu takes the focus only for a while: the user has not left the
        // edit. Seen before the edit drops its selection, which the prompt's removal needs.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            onControlEvent(kBankNameEdit, ControlNotification::FocusLost);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::applyMenuStates() {
    ApplyMenuStates(mainMenu, CurrentMenuStates(*run));
    // The compact layout has no room for the sound view.
    if (!view) mainMenu.items.at(kMenuSoundView)->setEnabled(false);
}

void MainWindow::showMenuHelp(int id) {
    SetStatusText(run->platform, kMessagePane, LoadString(id));
    SetStatusText(run->platform, kValuePane, "");
}

void MainWindow::runMenuCommand(int id) {
    if (ended) return;
    if (id == kMenuIoOptions) {
        IOOptionsWindow options(*run, this);
        options.exec();
        return;
    }
    if (id == kMenuGestureWindow) {
        // Its item is greyed while playing; a MIDI note may start the sound while it is open.
        if (run->play.playing) return;
        GestureWindow window(*run, this);
        gesture = &window;
        window.exec();
        gesture = nullptr;
        return;
    }
    if (id == kMenuMidiResponse) {
        ResponseWindow response(*run, this);
        response.exec();
        return;
    }
    OnMenuCommand(*run, id, ShowBusy);
    refresh();
    if (id == kMenuSoundView) showSoundView();
}

// The strip below the panel, and the window's fixed size with it or without it.
void MainWindow::showSoundView() {
    if (view) {
        view->setVisible(run->soundViewShown);
        const DialogUnits du = DialogUnitsOf(*panel);
        const int below = run->soundViewShown ? view->height() + du.y(kSoundViewMargin) : 0;
        panel->setFixedSize(controls.size.width(), controls.size.height() + below);
    }
    setFixedSize(sizeHint());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString path = DroppedFile(event->mimeData());
    if (path.isEmpty() || ended) return;
    event->acceptProposedAction();
    DropSoundFile(*run, path.toStdString(), ShowBusy);
    refresh();
}

void MainWindow::onControlEvent(int id, ControlNotification notification) {
    if (ended) return;
    OnPatchControl(*run, id, notification);
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == RenderEventType()) {
        renderNextReturn();
        return true;
    }
    if (event->type() != WindowMessageEvent::EventType()) return QMainWindow::event(event);
    const auto& message = static_cast<const WindowMessageEvent&>(*event);
    // A newer message of a coalesced number is waiting: that one is handled instead.
    if (IsNewestWaiting(waiting, message.message) && !ended) onWindowMessage(message);
    return true;
}

void MainWindow::onWindowMessage(const WindowMessageEvent& message) {
    const int number = message.message;
    if (number == kBufferDoneMessage) {
        queueReturn(static_cast<int32_t>(message.wParam), static_cast<int32_t>(message.lParam));
    } else if (number == kMidiDataMessage) {
        DrainMIDIinput(*run);
    } else if (number == kMidiStartMessage || number == kMidiStopMessage) {
        TogglePlay(*run, PlayReason::Midi);
    } else if (number == kClickControlMessage) {
        if (auto* button = qobject_cast<QAbstractButton*>(control(static_cast<int>(message.wParam)))) button->click();
    } else if (number == kMidiMonitorMessage) {
        SetStatusText(run->platform, kMessagePane, MidiMonitorText(static_cast<uint32_t>(message.wParam)));
    } else if (number >= kFirstMidiSliderMessage && number <= kLastMidiSliderMessage) {
        OnMidiSliderMessage(run->platform, number, static_cast<int32_t>(message.wParam));
    }
}

// Qt hands out every posted event that waits before it looks at input and timers again. A renderer
// slower than the device has every buffer of the ring waiting to be refilled, so handling the
// returns as they come would put each key press, click and shortcut behind a whole ring of renders.
// Instead the returns wait here in their order and one is rendered per pass of the event loop:
// input is handled between two buffers.
void MainWindow::queueReturn(int32_t k, int32_t generation) {
    returns.emplace_back(k, generation);
    scheduleRender();
}

void MainWindow::renderNextReturn() {
    renderScheduled = false;
    if (returns.empty() || ended) return;
    const auto [k, generation] = returns.front();
    returns.pop_front();
    OnBufferDone(*run, k, generation);
    if (!returns.empty()) scheduleRender();
}

// An event posted now comes after everything already waiting, input included.
void MainWindow::scheduleRender() {
    if (renderScheduled) return;
    renderScheduled = true;
    QCoreApplication::postEvent(this, new QEvent(RenderEventType()));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (ended) {
        event->accept();
        return;
    }
    // The close box is the exit command; the window closes only when that ends the program.
    event->ignore();
    runMenuCommand(kCancelCommand);
}

void MainWindow::refresh() {
    if (!ended) setWindowTitle(QString::fromStdString(WindowCaption(*run)));
}

void MainWindow::endProgram(int result) {
    if (ended) return;
    ended = result;
    hide();
    if (onEnded) onEnded(result);
}

}  // namespace morsello
