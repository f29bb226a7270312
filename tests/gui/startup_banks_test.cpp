// The real window's start-up with letter files that are not bank files: it opens all the same.
#include "window_fixture.h"

#include <sys/stat.h>

namespace morsello {
namespace {

using testing::WindowTest;

class StartupBanksTest : public WindowTest {
protected:
    void SetUp() override {}  // the window opens in the test, after the files are in place
};

// A directory as A.mbk threw out of the bank reader and ended the program; a FIFO as B.mbk kept
// the window from ever opening. Each is one box (the fixture answers it as the user would).
TEST_F(StartupBanksTest, LetterFilesThatAreNotRegularFilesAreReportedAndTheWindowOpens) {
    const std::filesystem::path patches = dir.path / "Patches";
    std::filesystem::create_directories(patches / "A.mbk");
    ASSERT_EQ(mkfifo((patches / "B.mbk").c_str(), 0644), 0);
    Open(WindowLayout::Large);
    EXPECT_TRUE(window->isVisible());
    const auto refused = [&patches](const char* name) {
        return "File error: " + (patches / name).string() + "\nis not a valid Morsello patch bank file";
    };
    std::vector<std::string> boxes;
    for (const auto& box : messages) boxes.push_back(box.title + ": " + box.text);
    EXPECT_EQ(boxes, (std::vector<std::string>{refused("A.mbk"), refused("B.mbk")}));
    EXPECT_EQ(in().banks.banks[0].patchCount, 0);
    EXPECT_EQ(in().banks.banks[1].patchCount, 0);
}

}  // namespace
}  // namespace morsello
