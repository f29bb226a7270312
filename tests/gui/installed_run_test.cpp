// The installed program as a user's machine runs it: installed under a DESTDIR and started from
// there with a scratch HOME and no SFDIR. It reads its start-up banks from the per-user patches
// directory, records into the home directory and writes nothing beside its executable.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "program_run.h"

namespace morsello {
namespace {

namespace fs = std::filesystem;
using testing::Eventually;
using testing::Xdotool;

std::set<std::string> FilesBelow(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) files.insert(fs::relative(entry.path(), root).string());
    return files;
}

class InstalledRun : public testing::ProgramRun {};

TEST_F(InstalledRun, ReadsTheUsersBanksRecordsAtHomeAndWritesNothingBesideItself) {
    ASSERT_NO_FATAL_FAILURE(StartScreenAndServer(1024));
    const fs::path root = dir.path / "root";
    const fs::path home = dir.path / "home";
    const std::string install = "DESTDIR=" + root.string() + " cmake --install " MORSELLO_BUILD_DIR " --prefix /usr > " +
                                (dir.path / "install.log").string();
    ASSERT_EQ(std::system(install.c_str()), 0) << "cmake --install failed";
    const std::set<std::string> installed = FilesBelow(root);
    // A start-up bank that is no bank: its box shows that the program read the per-user directory.
    const fs::path patches = home / ".local/share/Tonesmiths/Morsello/Patches";
    fs::create_directories(patches);
    std::ofstream(patches / "B.mbk") << "not a bank";

    unsetenv("SFDIR");
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    program = testing::Spawn({(root / "usr/bin/morsello").string()},
                             {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "HOME=" + home.string(),
                              "XDG_CONFIG_HOME=" + (home / ".config").string(),
                              "XDG_DATA_HOME=" + (home / ".local/share").string(),
                              "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":strict_string_checks=0"},
                             (dir.path / "morsello.log").string());
    ASSERT_TRUE(Eventually([this] { return Xdotool(display, "search --onlyvisible --name '^File error$' windowfocus --sync"); }))
        << "no box for " << (patches / "B.mbk") << "\n" << Log();
    ASSERT_TRUE(Xdotool(display, "key Return"));
    ASSERT_TRUE(Eventually([this] { return Xdotool(display, "search --onlyvisible --name '^Morsello$' windowfocus --sync"); }))
        << "no window\n" << Log();

    ASSERT_TRUE(Xdotool(display, "key alt+p"));
    ASSERT_TRUE(Eventually([this] { return testing::ConnectProgram(capture); })) << "Play opened no stream\n" << Log();
    ASSERT_TRUE(Xdotool(display, "key alt+r"));
    const fs::path recording = home / "nibbet.wav";
    EXPECT_TRUE(Eventually([&] { return fs::exists(recording) && fs::file_size(recording) > 48000; }))
        << "no recording in the home directory\n" << Log();
    ASSERT_TRUE(Xdotool(display, "key alt+r"));
    ASSERT_NO_FATAL_FAILURE(ExpectEscapeEndsWithStatusZero());

    EXPECT_EQ(FilesBelow(root), installed) << "the program wrote into its install tree";
    EXPECT_EQ(FilesBelow(patches), std::set<std::string>{"B.mbk"}) << "banks that nobody changed were written";
    EXPECT_TRUE(fs::exists(home / ".config/Tonesmiths/Morsello.conf"));
}

}  // namespace
}  // namespace morsello
