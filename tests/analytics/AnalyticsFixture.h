/*
 * Sets up and takes down the surroundings of one analytics test. GoogleTest builds a new fixture
 * object per test and calls SetUp before the body and TearDown after it, so the members start
 * empty each time while class-level state has to be reset by hand. The test steers and inspects
 * the code through the members, which point to the same objects that SetUp passes to the Use
 * calls.
 */
#pragma once
// A fresh world for the analytics glue: in-memory device settings, loggers on, recording SDKs and a
// fake game-management client installed, every class-level subscriber forgotten.

#include <memory>

#include <gtest/gtest.h>

#include "FakeGmClient.h"
#include "analytics/GmClient.h"
#include "analytics/TavAnalyticsController.h"
#include "analytics/TavFacebookController.h"
#include "analytics/TavGMAppsFlyerController.h"
#include "engine/core/Time.h"
#include "engine/sdk/RecordingSdks.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/testing/TestWorld.h"
#include "runtime/log/TavLog.h"

namespace TavloAnalytics::testing {

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Also done here, not just in TearDown, so that state left by code that ran outside this
        // fixture cannot leak into the first test.
        ResetClassLevelState();
        TavloLog::TavLog::IsDebugModeOn = true;
        engine::Log::SetTerminalEnabled(false);
        engine::DeviceSettings::UseStore(std::make_shared<engine::SettingsStore>());
        client = std::make_shared<FakeGmClient>();
        GmClient::Use(client);
        gameAnalytics = std::make_shared<engine::sdk::RecordingGameAnalyticsSdk>();
        engineAnalytics = std::make_shared<engine::sdk::RecordingEngineAnalyticsSdk>();
        attribution = std::make_shared<engine::sdk::RecordingAttributionSdk>();
        social = std::make_shared<engine::sdk::RecordingSocialSdk>();
        engine::sdk::GameAnalyticsSdk::Use(gameAnalytics);
        engine::sdk::EngineAnalyticsSdk::Use(engineAnalytics);
        engine::sdk::AttributionSdk::Use(attribution);
        engine::sdk::SocialSdk::Use(social);
        // Created last, so a component added to the world already meets the fake client, the
        // recording SDKs and the empty settings.
        world = std::make_unique<engine::testing::TestWorld>();
    }

    void TearDown() override {
        // Destroyed first, while the client and SDKs are still installed, so whatever runs during
        // the world's destruction still finds them.
        world.reset();
        ResetClassLevelState();
        GmClient::Use(nullptr);
        engine::sdk::GameAnalyticsSdk::Use(nullptr);
        engine::sdk::EngineAnalyticsSdk::Use(nullptr);
        engine::sdk::AttributionSdk::Use(nullptr);
        engine::sdk::SocialSdk::Use(nullptr);
        engine::DeviceSettings::Reset();
        TavloLog::TavLog::IsDebugModeOn = false;
        engine::Log::SetTerminalEnabled(true);
    }

    static void ResetClassLevelState() {
        TavloFacebook::TavFacebookController::Reset();
        TavloGMAppsFlyer::TavGMAppsFlyerController::Reset();
        TavAnalyticsController::Reset();
    }

    // The controller as the first scene creates it.
    TavAnalyticsController* CreateController() {
        return world->Create("Analytics")->AddComponent<TavAnalyticsController>();
    }

    // Valid only between SetUp and TearDown, since world is null outside them.
    engine::CaptureSink& Logs() { return world->Logs(); }

    std::shared_ptr<FakeGmClient> client;
    std::shared_ptr<engine::sdk::RecordingGameAnalyticsSdk> gameAnalytics;
    std::shared_ptr<engine::sdk::RecordingEngineAnalyticsSdk> engineAnalytics;
    std::shared_ptr<engine::sdk::RecordingAttributionSdk> attribution;
    std::shared_ptr<engine::sdk::RecordingSocialSdk> social;
    std::unique_ptr<engine::testing::TestWorld> world;
};

}  // namespace TavloAnalytics::testing
