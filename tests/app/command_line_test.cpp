// The desktop program's command line: --help and --version, and nothing else.
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace morsello {
namespace {

// Argument lists go through ParseCommandLine as a table of cases, and the version and usage texts
// are checked for their wording. The parser only returns an action and, for Bad, the argument to
// blame.
TEST(CommandLine, HelpAndVersionWinWhereverTheyStand) {
    struct Case {
        std::vector<std::string> args;
        CommandLineAction action;
        std::string bad;
    };
    const Case cases[] = {
        {{}, CommandLineAction::Run, ""},
        {{"--help"}, CommandLineAction::Help, ""},
        {{"-h"}, CommandLineAction::Help, ""},
        {{"--version"}, CommandLineAction::Version, ""},
        {{"-platform", "offscreen", "--version"}, CommandLineAction::Version, ""},
        {{"song.wav"}, CommandLineAction::Bad, "song.wav"},
        {{"--verbose", "x"}, CommandLineAction::Bad, "--verbose"},
    };
    for (const Case& c : cases) {
        // Version wins over the unknown "-platform offscreen" before it and leaves no bad
        // argument, while "--verbose x" blames just the first one.
        const CommandLine parsed = ParseCommandLine(c.args);
        EXPECT_EQ(parsed.action, c.action) << testing::PrintToString(c.args);
        EXPECT_EQ(parsed.badArgument, c.bad);
    }
}

TEST(CommandLine, TextsNameTheProgram) {
    EXPECT_EQ(VersionText(), std::string("morsello ") + MORSELLO_VERSION + "\n");
    EXPECT_NE(UsageText().find("Usage: morsello [--help | --version]"), std::string::npos);
    EXPECT_NE(UsageText().find("SFDIR"), std::string::npos);
}

}  // namespace
}  // namespace morsello
