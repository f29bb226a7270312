// Parsing and texts of the desktop program's command line.
#include "app/command_line.h"

namespace morsello {

// One pass over the arguments, in which --help or --version returns at once while an unknown
// argument is only noted. The scan goes on after a bad one, so {"-x", "--help"} gives Help and
// {"-x", "y"} gives Bad with "-x". When both known options are given, the earlier one wins.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine parsed;
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") return {CommandLineAction::Help, {}};
        if (arg == "--version") return {CommandLineAction::Version, {}};
        if (parsed.action == CommandLineAction::Run) parsed = {CommandLineAction::Bad, arg};
    }
    return parsed;
}

// The SFDIR paragraph describes the choice made by ChooseSoundDirectory and FindAppDirectories, so
// the two must change together.
std::string UsageText() {
    return "Usage: morsello [--help | --version]\n"
           "\n"
           "Morsello is a real-time granular synthesizer. It opens its main window and plays\n"
           "through the sound output chosen in its options; it takes no other arguments.\n"
           "\n"
           "  -h, --help   show this text and exit\n"
           "  --version    show the version and exit\n"
           "\n"
           "Environment:\n"
           "  SFDIR        directory for sound files and recordings (default: your home\n"
           "               directory; run from the build tree, the program's directory when\n"
           "               it is writable)\n";
}

std::string VersionText() { return std::string("morsello ") + MORSELLO_VERSION + "\n"; }

}  // namespace morsello
