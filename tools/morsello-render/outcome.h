// How morsello-render ends: its exit codes and the one-line reports on stderr.
#pragma once

#include <ostream>
#include <string_view>

namespace morsello {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;   // a sound that does not load, an output file that cannot be written
constexpr int kExitBadInput = 2;  // the command line asks for something impossible; nothing is written

constexpr std::string_view kProgramName = "morsello-render";

inline void ReportLine(std::ostream& errors, std::string_view message) {
    errors << kProgramName << ": " << message << '\n';
}

}  // namespace morsello
