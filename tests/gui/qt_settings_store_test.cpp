// The settings store over QSettings: the file it keeps, what it reads back, and values edited by
// hand.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings/qt_settings_store.h"
#include "support/unprivileged.h"
#include "support/wav_files.h"

namespace morsello {
namespace {

using testing::TempDir;

class QtSettingsStoreTest : public ::testing::Test {
protected:
    QtSettingsStoreTest() {
        QCoreApplication::setOrganizationName(QStringLiteral("Tonesmiths"));
        QCoreApplication::setApplicationName(QStringLiteral("Morsello"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir.path.string()));
    }
    ~QtSettingsStoreTest() override {
        QCoreApplication::setOrganizationName({});
        QCoreApplication::setApplicationName({});
    }

    std::filesystem::path File() const { return dir.path / "Tonesmiths" / "Morsello.conf"; }

    void WriteFile(const std::string& text) const {
        std::filesystem::create_directories(File().parent_path());
        std::ofstream(File()) << text;
    }

    TempDir dir;
};

TEST_F(QtSettingsStoreTest, WordsAndTextsComeBackFromTheFile) {
    SettingsStore store = MakeQtSettingsStore();
    ASSERT_TRUE(store.open());
    store.writeWord("Sample rate", 44100);
    store.writeWord("MIDI input device", 0xFFFFFFFF);
    store.writeText("Output device name", "JACK: system");
    store.close();
    ASSERT_TRUE(std::filesystem::exists(File()));

    SettingsStore again = MakeQtSettingsStore();
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.readWord("Sample rate"), 44100u);
    EXPECT_EQ(again.readWord("MIDI input device"), 0xFFFFFFFFu);
    EXPECT_EQ(again.readText("Output device name"), "JACK: system");
    EXPECT_EQ(again.readWord("Sound buffers"), std::nullopt);
    EXPECT_EQ(again.readText("MIDI input device name"), std::nullopt);
    again.close();
}

TEST_F(QtSettingsStoreTest, ValuesEditedByHandAreWordsOnlyWhenTheyFitIn32Bits) {
    WriteFile("[General]\n"
              "Sample%20rate=48000\n"
              "Sound%20buffers=0x100010\n"
              "Sound%20options=stereo\n"
              "Output%20file=4294967296\n"
              "MIDI%20input%20device=-1\n"
              "MIDI%20input%20channel=-2147483649\n"
              "MIDI%20monitor=4294967295\n");
    SettingsStore store = MakeQtSettingsStore();
    ASSERT_TRUE(store.open());
    EXPECT_EQ(store.readWord("Sample rate"), 48000u);
    EXPECT_EQ(store.readWord("Sound buffers"), 0x100010u);
    EXPECT_EQ(store.readWord("Sound options"), std::nullopt);
    EXPECT_EQ(store.readWord("Output file"), std::nullopt);
    EXPECT_EQ(store.readWord("MIDI input device"), 0xFFFFFFFFu);
    EXPECT_EQ(store.readWord("MIDI input channel"), std::nullopt);
    EXPECT_EQ(store.readWord("MIDI monitor"), 0xFFFFFFFFu);
    store.close();
}

// A settings file that cannot be read gives no store: the defaults, and nothing is saved over it.
TEST_F(QtSettingsStoreTest, AFileThatCannotBeReadIsNoStore) {
    std::filesystem::create_directories(File());  // a directory where the file should be
    SettingsStore store = MakeQtSettingsStore();
    EXPECT_FALSE(store.open());
    store.close();
    EXPECT_TRUE(std::filesystem::is_directory(File()));
}

// The file is written anew beside the old one and put in its place, so a write that fails half
// way (a full disk) never leaves a half-written file behind.
TEST_F(QtSettingsStoreTest, AWriteReplacesTheFileInOneStep) {
    WriteFile("[General]\nSample%20rate=8000\n");
    struct stat before {};
    ASSERT_EQ(::stat(File().c_str(), &before), 0);
    SettingsStore store = MakeQtSettingsStore();
    ASSERT_TRUE(store.open());
    store.writeWord("Sample rate", 32000);
    store.close();
    struct stat after {};
    ASSERT_EQ(::stat(File().c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    std::ifstream in(File());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("32000"), std::string::npos);
}

// A settings directory the user cannot write to (the same holds for a full disk): the new file
// cannot be made beside the old one, and the old one is not written over in place either.
TEST_F(QtSettingsStoreTest, AFailedWriteLeavesTheOldFileWhole) {
    const std::string before = "[General]\nSample%20rate=8000\nSound%20buffers=1048584\n";
    WriteFile(before);
    ASSERT_TRUE(testing::HandOver(File()));  // the file itself may be written, its directory not
    using std::filesystem::perms;
    const perms reachable = perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                            perms::others_exec;
    std::filesystem::permissions(dir.path, reachable);
    std::filesystem::permissions(File().parent_path(), reachable);
    const std::optional<bool> wrote = testing::RunUnprivileged<bool>([] {
        SettingsStore store = MakeQtSettingsStore();
        if (!store.open()) return false;
        store.writeWord("Sample rate", 48000);
        store.writeWord("Sound buffers", 0x10010);
        store.close();
        return true;
    });
    ASSERT_EQ(wrote, std::optional<bool>(true));
    std::ifstream in(File());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), before);
}

}  // namespace
}  // namespace morsello
