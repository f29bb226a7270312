// The desktop program's command line: only --help and --version; everything else is the window's.
#pragma once

#include <string>
#include <vector>

namespace morsello {

enum class CommandLineAction { Run, Help, Version, Bad };

struct CommandLine {
    CommandLineAction action = CommandLineAction::Run;
    std::string badArgument;  // for Bad: the first argument not understood
};

// args without the program name. --help (-h) or --version anywhere wins, so they work before the
// window system's own options are taken out; otherwise any argument is bad.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

std::string UsageText();
std::string VersionText();

}  // namespace morsello
