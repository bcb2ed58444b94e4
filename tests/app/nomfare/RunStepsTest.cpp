/*
 * Checks the steps around a game run by calling them directly, without starting the game: loading
 * deployment settings, choosing the service address, bounding and pacing the frame loop, and
 * turning the result into an exit status. The steps feed one another through plain values: loaded
 * settings carry the address that connecting may replace, and the frame bound is passed on to the
 * loop options. Several tests change one field of the same options between calls, so the order of
 * their statements matters.
 */
#include "app/nomfare/RunSteps.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/testing/SharedWindow.h"
#include "engine/testing/TestWorld.h"
#include "gm/service/LocalService.h"
#include "tests/engine/storage/TempFolder.h"

namespace {

TEST(RunStepsTest, DeploymentDefaultsFillOnlyWhatTheFileLeavesOut) {
    nomfare::GameOptions options;
    TavloGM::TavGmDeploymentSettings defaults;
    std::string error;
    // No deployment file is named here, so loading must succeed on the built-in values alone.
    ASSERT_TRUE(nomfare::LoadDeployment(options, defaults, error)) << error;
    EXPECT_EQ(defaults.gameId, 1);
    EXPECT_EQ(defaults.applicationVersion, "1.0");
    EXPECT_EQ(defaults.storeIdentifier, "com.nomfare.game");

    engine::testing::TempFolder folder;
    options.deploymentFile = (folder.Path() / "deployment.json").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is loaded. It leaves out the store identifier, which must then keep its default.
    std::ofstream(options.deploymentFile)
        << R"({"serviceUrl": "https://gm.example.test/api/", "gameId": 7, "applicationVersion": "2.3"})";
    // A fresh object for each load keeps values from an earlier one from satisfying the checks.
    TavloGM::TavGmDeploymentSettings named;
    ASSERT_TRUE(nomfare::LoadDeployment(options, named, error)) << error;
    EXPECT_EQ(named.gameId, 7);
    EXPECT_EQ(named.applicationVersion, "2.3");
    EXPECT_EQ(named.storeIdentifier, "com.nomfare.game");
    EXPECT_EQ(named.serviceUrl, "https://gm.example.test/api/");

    // A file that is named but absent is an error, not a reason to fall back to the defaults, and
    // the message has to say which file.
    options.deploymentFile = (folder.Path() / "missing.json").string();
    TavloGM::TavGmDeploymentSettings missing;
    EXPECT_FALSE(nomfare::LoadDeployment(options, missing, error));
    EXPECT_NE(error.find("missing.json"), std::string::npos) << error;
}

TEST(RunStepsTest, ANamedServiceIsUsedAsItIsAndNoLocalOneStarts) {
    struct Case {
        const char* what;
        std::string optionUrl;
        std::string deploymentUrl;
        std::string expected;
    };
    // With both addresses given, the option wins and overwrites the deployment's; an empty option
    // leaves the deployment's in place.
    const Case cases[] = {
        {"named on the command line", "https://a.example.test/", "https://b.example.test/",
         "https://a.example.test/"},
        {"named by the deployment", "", "https://b.example.test/", "https://b.example.test/"},
    };
    for (const Case& c : cases) {
        nomfare::GameOptions options;
        options.serviceUrl = c.optionUrl;
        TavloGM::TavGmDeploymentSettings deployment;
        deployment.serviceUrl = c.deploymentUrl;
        std::unique_ptr<nomfare::DefaultService> local;
        std::string error;
        ASSERT_TRUE(nomfare::ConnectGameService(options, deployment, local, error))
            << c.what << ": " << error;
        EXPECT_EQ(deployment.serviceUrl, c.expected) << c.what;
        EXPECT_EQ(local, nullptr) << c.what;
        EXPECT_TRUE(deployment.secretKey.empty()) << c.what << ": no secret is made up for a named service";
    }
}

TEST(RunStepsTest, HeadlessRunsTakeFixedFramesUnpacedAndOnlyTheirOwnBound) {
    struct Case {
        const char* what;
        int frames;
        double frameSeconds;
        long long bound;
        double fixed;
    };
    // Zero means unset in both inputs: 0 frames gives bound 0, which is no limit, and 0 seconds
    // gives frames of 1/60 s. A bound of 50 leaves the frame length alone, and a length of 0.05
    // leaves the run unbounded.
    const Case cases[] = {
        {"no bound", 0, 0, 0, 1.0 / 60.0},
        {"a frame bound", 50, 0, 50, 1.0 / 60.0},
        {"a chosen frame length", 0, 0.05, 0, 0.05},
    };
    for (const Case& c : cases) {
        nomfare::GameOptions options;
        options.headless = true;
        options.frames = c.frames;
        options.frameSeconds = c.frameSeconds;
        const long long bound = nomfare::FrameBound(options, nullptr);
        EXPECT_EQ(bound, c.bound) << c.what;
        const engine::RunOptions run = nomfare::LoopOptions(options, nullptr, bound);
        EXPECT_EQ(run.maxFrames, c.bound) << c.what;
        EXPECT_DOUBLE_EQ(run.fixedFrameSeconds, c.fixed) << c.what;
        EXPECT_FALSE(run.pace) << c.what;
    }
}

TEST(RunStepsTest, AnOffscreenWindowIsBoundedUnlessTheLevelsBoundTheRun) {
    std::string error;
    engine::Window* window = engine::testing::SharedOffscreenWindow(64, 64, error);
    if (!window)
        GTEST_SKIP() << "no offscreen window here: " << error;
    nomfare::GameOptions options;
    // Neither a frame count nor a level count is set, so the fallback of 600 frames ends the run.
    // Asking for 2 levels lifts it to 0, as the levels then end the run.
    EXPECT_EQ(nomfare::FrameBound(options, window), 600) << "nobody can close it";
    options.levels = 2;
    EXPECT_EQ(nomfare::FrameBound(options, window), 0);
    const engine::RunOptions run = nomfare::LoopOptions(options, window, 0);
    EXPECT_DOUBLE_EQ(run.fixedFrameSeconds, 1.0 / 60.0);
    EXPECT_FALSE(run.pace);
}

TEST(RunStepsTest, TheSummaryFailsARunThatStoppedShortOfItsLevels) {
    engine::testing::TestWorld world;
    nomfare::GameOptions options;
    options.levels = 2;
    nomfare::GameSummary result;
    result.frames = 1200;
    result.levelsCompleted = 1;
    result.playerLevel = 2;
    result.levelSeconds = {90.4};
    EXPECT_EQ(nomfare::ReportSummary(options, result, 3.0), 1);
    // Matches any part of a logged message, so text around the expected words does not matter.
    auto logged = [&](const std::string& text) {
        for (const engine::LogEntry& entry : world.Logs().Entries())
            if (entry.message.find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(logged("nomfare: 1200 frames in 3.0 s; 1 level(s) completed, player level 2"));
    EXPECT_TRUE(logged("nomfare: time per level 1: 90.4 s"));
    EXPECT_TRUE(logged("nomfare: stopped after 1 of 2 level(s)"));

    // Same options, now with 2 of 2 levels done, so the status turns from 1 to 0.
    result.levelsCompleted = 2;
    EXPECT_EQ(nomfare::ReportSummary(options, result, 3.0), 0);
    // With no level target, finishing 0 levels still counts as success.
    options.levels = 0;
    result.levelsCompleted = 0;
    EXPECT_EQ(nomfare::ReportSummary(options, result, 3.0), 0) << "a run without a level bound";
}

}  // namespace
