// The main window: the instrument panel, its menu and status bar, and the routing of every
// gesture, command and posted message to the core.
#pragma once

#include <QMainWindow>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "app/app_directories.h"
#include "app/menu_bar.h"
#include "app/qt_platform_seam.h"
#include "app/window_geometry.h"
#include "app/window_layout.h"
#include "app/window_messages.h"
#include "midi/midi_in.h"
#include "output/wave_out.h"
#include "patches/bank_panel.h"
#include "settings/settings_store.h"

namespace morsello {

struct Instrument;
class GestureWindow;
class SoundView;
class StatusBar;

struct WindowSetup {
    WindowLayout layout = WindowLayout::Large;
    AppDirectories directories;
    // The sound output device; it reports through the seam it is given, which outlives it.
    std::function<WaveOut(const PlatformSeam& seam)> makeWaveOut;
    // Where the settings are kept between runs; empty: defaults, and nothing is saved.
    SettingsStore settings;
    // The MIDI input device, made and reporting the same way.
    std::function<MidiIn(const PlatformSeam& seam)> makeMidiIn;
    // Called once on the window's seam before anything uses it (the program's trace hooks in).
    std::function<void(PlatformSeam& seam)> adjustSeam;
};

class MainWindow : public QMainWindow {
public:
    explicit MainWindow(const WindowSetup& setup);
    ~MainWindow() override;

    Instrument& instrument() { return *run; }
    QWidget* control(int id) const { return FindControl(controls, id); }
    SliderWidget* slider(ParamId id) const { return controls.sliders[Index(id)]; }
    StatusBar& status() const { return *statusParts; }
    const MainMenuBar& menu() const { return mainMenu; }
    WindowLayout layout() const { return windowLayout; }

    // The result the program was ended with (1 by the exit command, -1 by a fatal error).
    std::optional<int> endResult() const { return ended; }
    void setEndHandler(std::function<void(int result)> handler) { onEnded = std::move(handler); }

    // A menu command by id, as the menu, Escape and the close box give it.
    void runMenuCommand(int id);

    // The gesture window while it is open, else nullptr.
    GestureWindow* gestureWindow() const { return gesture; }

    // Buffer returns that have arrived and are not rendered yet.
    std::size_t waitingReturns() const { return returns.size(); }

    // The sound view strip of the large layout; nullptr in the compact layout.
    SoundView* soundView() const { return view; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void connectControls();
    void connectMenu();
    void onControlEvent(int id, ControlNotification notification);
    void onWindowMessage(const WindowMessageEvent& message);
    void queueReturn(int32_t k, int32_t generation);
    void renderNextReturn();
    void scheduleRender();
    void showMenuHelp(int id);
    void refresh();
    void showSoundView();
    void applyMenuStates();
    void endProgram(int result);

    WindowLayout windowLayout;
    KeyTracker keys;
    WaitingMessages waiting;
    // Buffer returns in the order they arrived (buffer k, generation of its open), and whether
    // the event that renders the oldest is on its way.
    std::deque<std::pair<int32_t, int32_t>> returns;
    bool renderScheduled = false;
    WindowControls controls;
    MainMenuBar mainMenu;
    StatusBar* statusParts = nullptr;
    QWidget* panel = nullptr;
    SoundView* view = nullptr;  // large layout only
    std::unique_ptr<Instrument> run;
    GestureWindow* gesture = nullptr;  // while the gesture window is open
    std::optional<int> ended;
    std::function<void(int result)> onEnded;
};

}  // namespace morsello
