/*
 * Checks the shared popups and overlays through the managers that open them and the events,
 * presses and taps that drive them. Opening and closing take time, so the tests advance the world
 * before looking at the active view. The settings tests follow a choice in both directions, from
 * the switch to the stored player data and from the stored data back to the switch. Links and the
 * store page are checked through the list of opened addresses, so no browser is needed.
 */
#include <memory>
#include <vector>

#include "CommonScreensFixture.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Haptics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/common/AdContentTypes.h"
#include "game/common/AdsNotReadyOverlay.h"
#include "game/common/ConsentOverlay.h"
#include "game/common/NoInternetOverlay.h"
#include "game/common/SettingsPopup.h"
#include "game/common/SliderButton.h"
#include "game/common/UpdateRequiredPopup.h"
#include "game/flow/PlayerData.h"
#include "game/stats/PlayerStats.h"
#include "navigation/CommonContentTypes.h"

namespace common_test {
namespace {

using Game::Scripts::Models::PlayerData;
using TavloNavigation::CommonContentTypes;
using TavloUtils::InternetConnectionController;

// Adds nothing to the shared fixture and exists to give these tests a suite name of their own.
class ScreensTest : public CommonScreensTest {};

TEST_F(ScreensTest, UpdateRequiredOpensThePopupWhoseButtonOpensTheStorePage) {
    Controllers::CommonUiController::Initialize();
    Controllers::CommonUiController::Initialize();  // a second call adds no second subscription
    TavloGM::TavGmControllerBase::UpdateRequired.Raise();
    world->AdvanceRealtime(0.6);
    // The cast gives null both for an empty view and for a popup of another type, so one assert
    // covers the two.
    auto* popup = dynamic_cast<Views::UpdateRequiredPopup*>(popups->ActiveView.Get());
    ASSERT_NE(popup, nullptr);
    // An empty queue shows that the repeated Initialize did not line up a second popup behind the
    // first.
    EXPECT_TRUE(popups->IsQueueStackEmpty());

    popup->_okButton->Press();
    ASSERT_EQ(openedUrls.size(), 1u);
    EXPECT_EQ(openedUrls[0], TavloGM::TavGm::StorePageUrl());
}

TEST_F(ScreensTest, NoInternetOverlayClosesWhenTheConnectionReturnsAndThenStopsListening) {
    auto* noInternet = Overlay<Views::NoInternetOverlay>(CommonContentTypes::NoInternetOverlay);
    overlays->Open(CommonContentTypes::NoInternetOverlay);
    Settle();
    // A status event that reports no connection must leave the overlay up, so the listener has to
    // look at the value and not just at the event.
    InternetConnectionController::StatusChanged.Raise(false);
    Settle();
    EXPECT_EQ(overlays->ActiveView.Get(), noInternet);

    InternetConnectionController::StatusChanged.Raise(true);
    Settle();
    EXPECT_FALSE(overlays->ActiveView);

    // A different overlay is opened on purpose: if the closed one still listened, the next
    // connected event would close whatever is active now.
    overlays->Open(Game::TavloTemplates::UI::Ad::Scripts::Models::AdContentTypes::AdsNotReadyOverlay);
    Settle();
    InternetConnectionController::StatusChanged.Raise(true);
    Settle();
    EXPECT_NE(dynamic_cast<Game::TavloTemplates::UI::Ad::Scripts::Views::AdsNotReadyOverlay*>(
                  overlays->ActiveView.Get()),
              nullptr);
}

class SettingsPopupTest : public CommonScreensTest {
protected:
    // The stats are reset before PlayerStats is given them, so a test starts from a new player's
    // settings and not from what the previous test stored. If the popup is missing, the assert
    // stops the test before its body runs.
    void SetUp() override {
        CommonScreensTest::SetUp();
        PlayerData::ResetStats();
        Plugins::OrvStats::PlayerStats::Initialize(PlayerData::Stats());
        settings = dynamic_cast<Views::SettingsPopup*>(
            popups->GetPopupView(Views::CommonScreens::SettingsPopupType));
        ASSERT_NE(settings, nullptr);
    }
    // Undone in reverse order: the stats that were set up after the base fixture are reset before
    // it is torn down.
    void TearDown() override {
        Plugins::OrvStats::PlayerStats::Reset();
        CommonScreensTest::TearDown();
    }
    Views::SettingsPopup* settings = nullptr;
};

TEST_F(SettingsPopupTest, SoundSwitchStoresTheChoiceAndSetsTheMasterVolume) {
    popups->Open(Views::CommonScreens::SettingsPopupType);
    world->AdvanceRealtime(0.5);
    // The restore button is part of the popup but stays hidden in this setup.
    EXPECT_FALSE(settings->_restoreButton->GetGameObject()->ActiveSelf());

    // The stored choice is applied at start.
    PlayerData::SetSoundEnabled(false);
    Views::SettingsPopup::ApplyStoredVolume();
    EXPECT_FLOAT_EQ(engine::audio::AudioListener::Volume(), 0.0f);
    PlayerData::SetSoundEnabled(true);
    Views::SettingsPopup::ApplyStoredVolume();
    EXPECT_FLOAT_EQ(engine::audio::AudioListener::Volume(), 1.0f);

    // Sound is on at this point, so the first toggle turns it off and the second turns it on
    // again. The stored choice and the volume are checked together because both must follow.
    settings->ToggleVolume();
    EXPECT_FALSE(PlayerData::SoundEnabled());
    EXPECT_FLOAT_EQ(engine::audio::AudioListener::Volume(), 0.0f);
    settings->ToggleVolume();
    EXPECT_TRUE(PlayerData::SoundEnabled());
    EXPECT_FLOAT_EQ(engine::audio::AudioListener::Volume(), 1.0f);

    // The laid-out switch is wired to SetVolume.
    settings->_audioButton->SwitchState();
    // The switch started from on, so a single change has to arrive as off in both the stored data
    // and the volume.
    EXPECT_FALSE(PlayerData::SoundEnabled());
    EXPECT_FLOAT_EQ(engine::audio::AudioListener::Volume(), 0.0f);
    settings->SetVolume(true);
    EXPECT_TRUE(PlayerData::SoundEnabled());
    EXPECT_FLOAT_EQ(engine::audio::AudioListener::Volume(), 1.0f);
}

TEST_F(SettingsPopupTest, VibrationSwitchStoresTheChoiceAndVibratesWhenTurnedOn) {
    std::vector<int> vibrations;
    // The observer is in place before the popup opens, so a vibration caused by the opening itself
    // would be recorded.
    engine::Haptics::SetObserver([&](int milliseconds) { vibrations.push_back(milliseconds); });
    popups->Open(Views::CommonScreens::SettingsPopupType);
    world->AdvanceRealtime(0.5);
    ASSERT_NE(settings->_vibrationButton, nullptr);
    EXPECT_TRUE(vibrations.empty()) << "opening shows the setting without vibrating";

    settings->_vibrationButton->SwitchState();
    EXPECT_FALSE(PlayerData::Vibration());
    // Turning vibration off must be silent; the list is still empty here, so the single entry
    // found below comes from turning it on.
    EXPECT_TRUE(vibrations.empty());
    settings->_vibrationButton->SwitchState();
    EXPECT_TRUE(PlayerData::Vibration());
    EXPECT_EQ(vibrations, std::vector<int>{Views::SettingsPopup::ConfirmMilliseconds});
    // The sound setting is left as it was.
    EXPECT_TRUE(PlayerData::SoundEnabled());
}

TEST_F(SettingsPopupTest, OpeningShowsTheStoredChoicesOnTheSwitches) {
    struct Case {
        bool sound;
        bool vibration;
    };
    // These are the four combinations of two settings, so a switch that showed the other one's
    // value would fail in the two mixed cases.
    for (const Case c : {Case{false, true}, Case{true, false}, Case{false, false}, Case{true, true}}) {
        // Both choices are stored before opening, because the popup sets its switches from them as
        // it opens. This also overwrites the sound setting that the previous pass flipped.
        PlayerData::SetSoundEnabled(c.sound);
        PlayerData::SetVibration(c.vibration);
        popups->Open(Views::CommonScreens::SettingsPopupType);
        world->AdvanceRealtime(0.5);
        EXPECT_EQ(settings->_audioButton->IsEnabled(), c.sound);
        EXPECT_EQ(settings->_vibrationButton->IsEnabled(), c.vibration);
        // So one click changes the setting.
        settings->_audioButton->SwitchState();
        EXPECT_EQ(PlayerData::SoundEnabled(), !c.sound);
        // The click reverses the stored choice: with sound stored as on, the volume ends at 0, and
        // with it off, at 1.
        EXPECT_FLOAT_EQ(engine::audio::AudioListener::Volume(), c.sound ? 0.0f : 1.0f);
        // The popup is closed and given time to leave, so the next pass really opens it again and
        // reads the new values.
        popups->Close();
        world->AdvanceRealtime(0.5);
    }
}

}  // namespace
}  // namespace common_test

namespace common_test {
namespace {

// Sends real taps to the consent overlay, so the path from touch to link lookup is tested as a
// whole.
class ConsentOverlayTest : public CommonScreensTest {
protected:
    // Takes a y-up screen point and flips it against the 1920 screen height, so y 1230 is
    // submitted as 690. Press and release go out in separate frames at the same point, which makes
    // them a tap and not a drag.
    void Tap(glm::vec2 screen) {
        auto& ui = engine::ui::UiSystem::Of(world->GetWorld());
        const glm::vec2 window{screen.x, 1920 - screen.y};
        ui.Submit({1, engine::ui::PointerAction::Down, window, engine::ui::PointerKind::Touch});
        world->Step();
        ui.Submit({1, engine::ui::PointerAction::Up, window, engine::ui::PointerKind::Touch});
        world->Step();
    }
};

TEST_F(ConsentOverlayTest, TappingALinkOpensItsAddressAndTappingBesideItOpensNothing) {
    auto* consent = Overlay<Views::ConsentOverlay>(Views::CommonScreens::ConsentOverlayType);
    ASSERT_NE(consent, nullptr);
    overlays->Open(Views::CommonScreens::ConsentOverlayType);
    Settle();
    // Links are located through the laid-out glyphs, so without a font there is nothing to tap and
    // the test is skipped instead of failing.
    if (consent->_linkText->Glyphs().empty())
        GTEST_SKIP() << "no UI font on this machine";

    // A point over the privacy link, found by asking the text itself.
    std::optional<glm::vec2> overPrivacy;
    // Scans a grid of 10 units from the bottom-left corner; both loops stop at the first hit. This
    // keeps the test free of fixed text positions, which vary with the font.
    for (float y = 0; y < 1920 && !overPrivacy; y += 10) {
        for (float x = 0; x < 1080 && !overPrivacy; x += 10) {
            const auto link = consent->_linkText->LinkAt({x, y});
            if (link && *link == "https://nomfare.example/privacy")
                overPrivacy = glm::vec2{x, y};
        }
    }
    ASSERT_TRUE(overPrivacy);
    Tap(*overPrivacy);
    ASSERT_EQ(openedUrls.size(), 1u);
    EXPECT_EQ(openedUrls[0], "https://nomfare.example/privacy");

    // The card's title, above the text: the tap reaches the overlay but finds no link.
    Tap({540, 960 + 270});
    // The count is still the one from the first tap. The second tap lands at y 1230, 270 above the
    // screen's middle.
    EXPECT_EQ(openedUrls.size(), 1u);
}

}  // namespace
}  // namespace common_test
