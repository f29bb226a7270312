// The output device kept by name in the settings, found again by the real program when the sound
// server lists its clients in another order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gui/program_run.h"

namespace morsello {
namespace {

using testing::Eventually;
using testing::FirstLoudFrame;
using testing::JackCapture;

class SavedDeviceRun : public testing::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(StartScreenAndServer(1024));
    }
    void TearDown() override {
        StopClients();
        ProgramRun::TearDown();
    }

    // Two clients that offer inputs, so the program lists each as a device: "JACK: alpha" and
    // "JACK: beta", in the order they came.
    void StartClients(bool alphaFirst) {
        std::string error;
        JackCapture& first = alphaFirst ? alpha : beta;
        JackCapture& second = alphaFirst ? beta : alpha;
        ASSERT_TRUE(testing::StartCapture(first, 30.0, error, alphaFirst ? "alpha" : "beta")) << error;
        ASSERT_TRUE(testing::StartCapture(second, 30.0, error, alphaFirst ? "beta" : "alpha")) << error;
    }
    void StopClients() {
        testing::StopCapture(alpha);
        testing::StopCapture(beta);
    }

    std::filesystem::path SettingsFile() const { return ConfigDirectory() / "Tonesmiths" / "Morsello.conf"; }

    std::string SettingsText() const {
        std::ifstream in(SettingsFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Play, and sound reaches beta and nothing reaches alpha.
    void ExpectPlayOnBeta() {
        ASSERT_TRUE(testing::Xdotool(display, "key alt+p"));
        EXPECT_TRUE(Eventually([this] { return FirstLoudFrame(beta).has_value(); }))
            << "no sound reached JACK: beta\n" << Log();
        EXPECT_FALSE(FirstLoudFrame(alpha).has_value());
        ASSERT_NO_FATAL_FAILURE(ExpectEscapeEndsWithStatusZero());
    }

    JackCapture alpha;
    JackCapture beta;
};

TEST_F(SavedDeviceRun, TheOutputDeviceIsFoundByNameWhicheverOrderTheServerListsIt) {
    std::filesystem::create_directories(SettingsFile().parent_path());
    std::ofstream(SettingsFile()) << "[General]\nSample%20rate=48000\nOutput%20device%20name=JACK: beta\n";

    ASSERT_NO_FATAL_FAILURE(StartClients(true));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(ExpectPlayOnBeta());
    EXPECT_NE(SettingsText().find("Output%20device%20name=JACK: beta"), std::string::npos) << SettingsText();

    StopClients();
    ASSERT_NO_FATAL_FAILURE(StartClients(false));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(ExpectPlayOnBeta());
}

}  // namespace
}  // namespace morsello
