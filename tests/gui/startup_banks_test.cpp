// The real window's start-up with letter files that are not bank files: it opens all the same.
#include "window_fixture.h"

#include <sys/stat.h>

#include <QMessageBox>
#include <QTimer>

namespace morsello {
namespace {

using testing::WindowTest;

class StartupBanksTest : public WindowTest {
protected:
    void SetUp() override {}  // the window opens in the test, after the files are in place
};

// A directory as A.mbk threw out of the bank reader and ended the program; a FIFO as B.mbk kept
// the window from ever opening. Each is one box, answered here as the user would.
TEST_F(StartupBanksTest, LetterFilesThatAreNotRegularFilesAreReportedAndTheWindowOpens) {
    const std::filesystem::path patches = dir.path / "Patches";
    std::filesystem::create_directories(patches / "A.mbk");
    ASSERT_EQ(mkfifo((patches / "B.mbk").c_str(), 0644), 0);
    std::vector<std::string> boxes;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&boxes] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
            box->accept();
        }
    });
    answer.start(10);

    Open(WindowLayout::Large);
    EXPECT_TRUE(window->isVisible());
    const auto refused = [&patches](const char* name) {
        return "File error: " + (patches / name).string() + "\nis not a valid Morsello patch bank file";
    };
    EXPECT_EQ(boxes, (std::vector<std::string>{refused("A.mbk"), refused("B.mbk")}));
    EXPECT_EQ(in().banks.banks[0].patchCount, 0);
    EXPECT_EQ(in().banks.banks[1].patchCount, 0);
}

}  // namespace
}  // namespace morsello
