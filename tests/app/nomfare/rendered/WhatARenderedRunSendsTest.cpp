// The shipped game drawn offscreen, played by the bot until live tune has measured the frame rate:
// the service's database then holds the performance report, and the device keeps the quality.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/storage/DataFolder.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/testing/SharedWindow.h"
#include "game/stats/PlayerStats.h"
#include "tests/app/FreshGameData.h"
#include "tests/app/nomfare/RunRecords.h"
#include "tests/engine/storage/TempFolder.h"

namespace {

using runrecords::Query;

class WhatARenderedRunSendsTest : public apptest::FreshGameData<> {
protected:
};

TEST_F(WhatARenderedRunSendsTest, LiveTuneReportsThePerformanceOnceTuningFinishes) {
    // A window kept for the whole program keeps the GL driver loaded after the run closes its own
    // (see LeakSuppressions.cpp).
    std::string error;
    if (!engine::testing::SharedOffscreenWindow(16, 16, error))
        GTEST_SKIP() << "No OpenGL ES 3 context on the offscreen driver: " << error;
    const engine::Json config = runrecords::ReadJsonFile("content/gm-service.json")["games"][0];
    const std::filesystem::path database = data.Path() / "gm-service.db";
    const std::string performanceQuery =
        "SELECT json_extract(fields, '$.qualitySetting'), json_extract(fields, '$.initialFps'), "
        "json_extract(fields, '$.finalFps'), json_extract(fields, '$.deviceModel') FROM reports "
        "WHERE endpoint = 'performance'";
    nomfare::GameOptions options;
    options.offscreen = true;
    options.autoplay = true;
    options.frames = 20000;  // a guard only: the run ends when the report has arrived
    options.dataDir = data.Path().string();
    runrecords::Seen seen;
    long long frame = 0;
    // Looks at the service's records twice a second of play.
    const auto reported = [&] { return ++frame % 30 == 0 && !Query(database, performanceQuery).empty(); };
    ASSERT_EQ(runrecords::RunAndWatch(options, seen, reported), 0);
    ASSERT_FALSE(seen.timedOut);

    const runrecords::Rows reports = Query(database, performanceQuery);
    ASSERT_EQ(reports.size(), 1u);
    // The service chose the quality; drawing at it reached the target, so tuning kept it.
    EXPECT_EQ(reports[0][0], engine::JsonText(config["qualitySetting"]));
    EXPECT_GT(std::stoi(reports[0][1]), 0);
    EXPECT_GT(std::stoi(reports[0][2]), 0);
    EXPECT_FALSE(reports[0][3].empty());
    EXPECT_EQ(runrecords::StoredInt(data.Path(), "qualitySetting", -1), std::stoi(reports[0][0]))
        << "the final quality is kept on the device";
    EXPECT_EQ(Query(database, "SELECT init_count FROM players")[0][0], "1");
}

}  // namespace
