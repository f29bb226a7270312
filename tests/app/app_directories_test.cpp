// Program, patches and sound directories: where each comes from and what happens when it cannot be had.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app_directories.h"
#include "support/wav_files.h"

namespace morsello {
namespace {

// Made-up facts and temporary directories go through the path helpers, and the results are
// compared as exact strings, so a trailing slash counts. The program and patches directories come
// back with one, the sound directory without. String helpers are tested first, then the choice of
// each directory by itself, and last FindAppDirectories, which combines the three. Tests that
// touch the disk hold a TempDir of their own, so no files pass from one test to another.
TEST(PathTexts, StripTrailingSlashRemovesExactlyOne) {
    EXPECT_EQ(StripTrailingSlash("/home/me/"), "/home/me");
    EXPECT_EQ(StripTrailingSlash("/home/me//"), "/home/me/");
    EXPECT_EQ(StripTrailingSlash("/home/me"), "/home/me");
    // The root path loses its only slash as well, so the result is empty and no longer names the
    // root.
    EXPECT_EQ(StripTrailingSlash("/"), "");
    EXPECT_EQ(StripTrailingSlash(""), "");
}

TEST(PathTexts, DirectoryAndTitleOfAPath) {
    EXPECT_EQ(DirectoryOf("/data/loops/drum.wav"), "/data/loops/");
    EXPECT_EQ(FileTitleOf("/data/loops/drum.wav"), "drum.wav");
    // With no slash in the path the directory part is empty, not "./", so directory plus title
    // gives the path back in both cases.
    EXPECT_EQ(DirectoryOf("drum.wav"), "");
    EXPECT_EQ(FileTitleOf("drum.wav"), "drum.wav");
}

TEST(ProgramDirectory, IsTheExecutablesDirectoryElseTheCurrentOne) {
    DirectoryFacts facts;
    facts.currentDirectory = "/work/here";
    facts.executable = "/opt/morsello/bin/morsello";
    EXPECT_EQ(ProgramDirectory(facts), "/opt/morsello/bin/");
    // An empty optional stands for an executable that is not known, and the current directory then
    // gets the slash it lacks.
    facts.executable.reset();
    EXPECT_EQ(ProgramDirectory(facts), "/work/here/");
    // The root already ends in a slash and must not become "//".
    facts.currentDirectory = "/";
    EXPECT_EQ(ProgramDirectory(facts), "/");
}

TEST(SoundDirectory, SfdirThenAWritableProgramDirectoryThenHome) {
    struct Case {
        std::optional<std::string> sfdir;
        bool programWritable;
        std::string expected;
    };
    const Case cases[] = {
        {"/music/samples/", true, "/music/samples"},  // one trailing slash goes
        {"/music/samples", false, "/music/samples"},
        {"", true, ""},                                // set but empty still wins
        {std::nullopt, true, "/opt/morsello"},
        {std::nullopt, false, "/home/me"},
    };
    for (const Case& c : cases) {
        // Program and home directories are passed with a trailing slash and expected without it,
        // like the first SFDIR row.
        EXPECT_EQ(ChooseSoundDirectory(c.sfdir, "/opt/morsello/", c.programWritable, "/home/me/"), c.expected)
            << c.sfdir.value_or("(unset)") << " writable " << c.programWritable;
    }
}

TEST(PatchesDirectory, IsCreatedBesideTheProgram) {
    testing::TempDir dir;
    const std::string program = dir.path.string() + "/";
    EXPECT_EQ(PreparePatchesDirectory(program, false, dir.path.string() + "/user"), program + "Patches/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / "Patches"));
    // An existing one is no error.
    EXPECT_EQ(PreparePatchesDirectory(program, false, dir.path.string() + "/user"), program + "Patches/");
}

TEST(PatchesDirectory, FallsBackToTheUserDataDirectoryWhenItCannotBeCreated) {
    testing::TempDir dir;
    // A plain file where the program directory should be: nobody, root included, can create in it.
    const std::string blocker = dir.Write("installed", {});
    // Nothing has made this path before the call, so the check at the end of the test tells
    // whether the call did.
    const std::string user = dir.path.string() + "/data/Morsello";
    EXPECT_EQ(PreparePatchesDirectory(blocker + "/", false, user), user + "/Patches/");
    // Left to the first save.
    EXPECT_FALSE(std::filesystem::exists(user));
}

// An install tree as the install rules lay it out, under a prefix of its own.
struct InstallTree {
    explicit InstallTree(const std::filesystem::path& prefix) : bin(prefix / "bin") {
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(prefix / "share/applications");
        // The stream is a temporary that closes at the end of the statement, so the entry is on
        // disk before a test looks for it.
        std::ofstream(prefix / "share/applications" / (std::string(MORSELLO_APP_ID) + ".desktop")) << "[Desktop Entry]\n";
    }
    std::filesystem::path bin;
};

TEST(FindAppDirectories, AnInstalledProgramWritesNothingBesideItsExecutable) {
    testing::TempDir dir;
    const InstallTree tree(dir.path / "usr");
    EXPECT_TRUE(IsInstalledProgram(tree.bin.string() + "/"));
    DirectoryFacts facts;
    // The executable is named but not created. This leaves bin empty, which the entry count
    // further down depends on.
    facts.executable = (tree.bin / "morsello").string();
    facts.currentDirectory = "/";
    facts.home = (dir.path / "home").string();
    facts.userDataDirectory = (dir.path / "home/.local/share/Tonesmiths/Morsello").string();
    const AppDirectories found = FindAppDirectories(facts);
    EXPECT_EQ(found.program, tree.bin.string() + "/");
    EXPECT_EQ(found.patches, facts.userDataDirectory + "/Patches/");
    EXPECT_EQ(found.sound, facts.home);  // although root may write into bin
    // A set SFDIR goes before the home directory for an installed program too, and loses its
    // trailing slash.
    facts.sfdir = dir.path.string() + "/sounds/";
    EXPECT_EQ(FindAppDirectories(facts).sound, dir.path.string() + "/sounds");
    // The distance to the end iterator counts the entries in bin. Zero shows that neither a
    // Patches directory nor a leftover of a write check is there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.bin), {}), 0);
    EXPECT_FALSE(std::filesystem::exists(facts.userDataDirectory));
}

TEST(FindAppDirectories, ABinDirectoryWithoutTheDesktopEntryIsNoInstall) {
    testing::TempDir dir;
    std::filesystem::create_directories(dir.path / "usr/bin");
    std::filesystem::create_directories(dir.path / "usr/share/applications");
    // The layout matches an install except for the name of the desktop entry, so the name has to
    // decide, not the presence of some entry.
    std::ofstream(dir.path / "usr/share/applications/other.desktop") << "[Desktop Entry]\n";
    EXPECT_FALSE(IsInstalledProgram((dir.path / "usr/bin/").string()));
    EXPECT_FALSE(IsInstalledProgram(dir.path.string() + "/"));
}

TEST(FindAppDirectories, PutsTheThreeTogether) {
    testing::TempDir dir;
    DirectoryFacts facts;
    // The executable lies directly in the temporary directory, with no desktop entry around it, so
    // patches go beside it. As SFDIR is unset and the directory is writable, it becomes the sound
    // directory too.
    facts.executable = dir.path.string() + "/morsello";
    facts.currentDirectory = "/";
    facts.home = "/home/me";
    facts.userDataDirectory = dir.path.string() + "/user";
    const AppDirectories found = FindAppDirectories(facts);
    EXPECT_EQ(found.program, dir.path.string() + "/");
    EXPECT_EQ(found.patches, dir.path.string() + "/Patches/");
    EXPECT_EQ(found.sound, dir.path.string());
    // A plain file is not a writable directory, even when the file itself can be written.
    EXPECT_FALSE(IsWritableDirectory(dir.Write("file", {})));
}

}  // namespace
}  // namespace morsello
