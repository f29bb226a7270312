// Program entry of the desktop program: the command line, the layout choice and the main window.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/program_trace.h"
#include "app/qt_text.h"
#include "midi/rtmidi_in.h"
#include "output/rtaudio_wave_out.h"
#include "settings/qt_settings_store.h"

namespace {

using namespace morsello;

// Start-up runs in a fixed order: options that need no display, the application object and its
// names, the remaining arguments, the layout, then the window with its directories and device
// factories. The window is given factories rather than finished devices and builds on them itself.
// After that the event loop runs until the window's end handler stops it, and the handler's result
// becomes the exit code.
constexpr int kExitBadArguments = 2;
constexpr int kExitFatalError = 1;

// Starts at 1 because Qt's list, like argv, begins with the program name.
std::vector<std::string> Arguments(const QStringList& arguments) {
    std::vector<std::string> args;
    for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
    return args;
}

// Call this only after the application object exists and its names are set: Qt needs the object to
// find the executable's path, and builds the per-user data path from the organization and
// application names.
DirectoryFacts FactsOfThisRun() {
    DirectoryFacts facts;
    const QString executable = QCoreApplication::applicationFilePath();
    if (!executable.isEmpty()) facts.executable = executable.toStdString();
    facts.currentDirectory = QDir::currentPath().toStdString();
    // getenv returns null for an unset variable, which leaves sfdir without a value; a variable
    // set to an empty text still counts as set.
    if (const char* sfdir = std::getenv("SFDIR")) facts.sfdir = sfdir;
    facts.home = QDir::homePath().toStdString();
    facts.userDataDirectory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    return facts;
}

LayoutChoice ChooseScreenLayout() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the default LayoutChoice is used.
    if (!screen) return {};
    return ChooseLayout(screen->geometry().width(), static_cast<int>(screen->logicalDotsPerInchX()));
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --version need no display, so they are looked at before the window system starts.
    const CommandLine early = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    // A Bad result is ignored at this point, since the argument may be one of Qt's own, such as
    // -platform; the second parse decides.
    if (early.action == CommandLineAction::Help) {
        std::cout << UsageText();
        return 0;
    }
    if (early.action == CommandLineAction::Version) {
        std::cout << VersionText();
        return 0;
    }

    // The constructor removes the options Qt recognizes from the argument list.
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tonesmiths"));
    QCoreApplication::setApplicationName(QStringLiteral("Morsello"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MORSELLO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(MORSELLO_APP_ID));
    // What is left once the window system has taken its own options.
    const CommandLine rest = ParseCommandLine(Arguments(QCoreApplication::arguments()));
    if (rest.action == CommandLineAction::Bad) {
        std::cerr << "morsello: unknown argument '" << rest.badArgument << "'\nTry 'morsello --help'.\n";
        return kExitBadArguments;
    }

    const LayoutChoice choice = ChooseScreenLayout();
    if (choice.largeFontsWarning) {
        QMessageBox warning(QMessageBox::NoIcon, ToQString(kLargeFontsTitle), ToQString(kLargeFontsText), QMessageBox::Ok);
        warning.exec();
    }

    // Each device table holds the only reference to its device, so the window decides when they go.
    const std::shared_ptr<ProgramTrace> trace = OpenProgramTrace(std::getenv(kTraceVariable));
    WindowSetup setup;
    setup.layout = choice.layout;
    setup.directories = FindAppDirectories(FactsOfThisRun());
    // Each lambda holds its own share of the trace, which therefore lives as long as any of these
    // functions does.
    setup.makeWaveOut = [trace](const PlatformSeam& seam) {
        return TracedWaveOut(MakeRtAudioWaveOut(CreateRtAudioSink(seam)), trace);
    };
    setup.makeMidiIn = [trace](const PlatformSeam& seam) { return TracedMidiIn(MakeRtMidiIn(CreateRtMidiInput(seam)), trace); };
    setup.adjustSeam = [trace](PlatformSeam& seam) { TraceWindowUpdates(seam, trace); };
    setup.settings = MakeQtSettingsStore();
    MainWindow window(setup);
    // Checked before the event loop starts, because QCoreApplication::exit has no effect until
    // then.
    if (window.endResult()) return kExitFatalError;  // start-up failed; the box has been shown
    // Only a negative result counts as failure: -1 exits with 1, while 0 and 3 both exit with 0.
    window.setEndHandler([](int result) { QCoreApplication::exit(result < 0 ? kExitFatalError : 0); });
    window.show();
    return QApplication::exec();
}
