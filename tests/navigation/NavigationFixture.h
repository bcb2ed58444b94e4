/*
 * Gives the navigation tests one root object that carries Nav and the panel, popup and overlay
 * managers. A test adds its screens, calls Begin to run one frame, and then drives the managers,
 * with time passing only when the test steps the world. Static state is reset before and after a
 * test. Watch writes manager events into the journal, where their order can be compared.
 */
#pragma once
// A scene with the three screen managers and screens made on demand, driven by a manual clock.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Button.h"
#include "navigation/Nav.h"
#include "navigation/OverlayManager.h"
#include "navigation/PanelManager.h"
#include "navigation/PopupManager.h"
#include "runtime/coroutine/CoroutineController.h"
#include "runtime/log/TavLog.h"

namespace navtest {

// Records what happened, in order, across managers, screens and callbacks.
struct Journal {
    std::vector<std::string> entries;
    void Add(std::string entry) { entries.push_back(std::move(entry)); }
    // Matches whole entries, so the prefix given to Watch is part of the text: "M Opened A", not
    // "Opened A".
    bool Has(const std::string& entry) const {
        for (const auto& e : entries)
            if (e == entry)
                return true;
        return false;
    }
};

class TestPanel : public TavloNavigation::PanelView {};
class TestPopup : public TavloNavigation::PopupView {};
class TestOverlay : public TavloNavigation::OverlayView {};

class NavigationTest : public ::testing::Test {
protected:
    // Static state is cleared before the components are added, so they start from a fresh Nav and
    // coroutine controller. The argument is the frame length: one Step moves the clock by 0.01 s.
    NavigationTest() : world(0.01) {
        TavloLog::TavLog::IsDebugModeOn = true;
        TavloCoroutine::CoroutineController::Reset();
        TavloNavigation::Nav::Reset();
        root = world.Create("Navigation");
        nav = root->AddComponent<TavloNavigation::Nav>();
        panels = root->AddComponent<TavloNavigation::PanelManager>();
        popups = root->AddComponent<TavloNavigation::PopupManager>();
        overlays = root->AddComponent<TavloNavigation::OverlayManager>();
    }
    // The body runs before the members are destroyed, so the resets happen while the world still
    // exists.
    ~NavigationTest() override {
        TavloNavigation::Nav::Reset();
        TavloCoroutine::CoroutineController::Reset();
        TavloLog::TavLog::IsDebugModeOn = false;
    }

    template <typename T>
    T* AddScreen(TavloNavigation::ContentManagerBase* manager, const std::string& contentType) {
        engine::GameObject* object = world.Create(contentType, root->GetTransform());
        // Deactivated before the screen component is added, so a screen stays hidden until its
        // manager opens it.
        object->SetActive(false);
        T* screen = object->template AddComponent<T>();
        manager->AddDefinition(contentType, screen);
        return screen;
    }

    TestPanel* AddPanel(const std::string& contentType) { return AddScreen<TestPanel>(panels, contentType); }
    TestOverlay* AddOverlay(const std::string& contentType) {
        return AddScreen<TestOverlay>(overlays, contentType);
    }

    // A popup, with a close button (and one decoration) when asked.
    TestPopup* AddPopup(const std::string& contentType, bool withCloseButton = false) {
        TestPopup* popup = AddScreen<TestPopup>(popups, contentType);
        if (withCloseButton) {
            engine::GameObject* button = world.Create(contentType + "Close", popup->GetTransform());
            popup->CloseButton = button->AddComponent<engine::ui::Button>();
            popup->_closeButtonElements.push_back(world.Create(contentType + "Cross", popup->GetTransform()));
        }
        return popup;
    }

    // Steps until the popup manager shows `contentType` fully opened; false if it never does.
    bool WaitUntilOpened(const std::string& contentType, int maxFrames = 200) {
        bool opened = false;
        // Only an Opened event raised after this point counts; for a popup that is already open
        // the wait runs out and gives false. The default of 200 frames is 2 s at 0.01 s each.
        auto token = popups->Opened.Add([&](std::string t) { opened = opened || t == contentType; });
        world.StepUntil([&] { return opened; }, maxFrames);
        // The listener holds a reference to the local flag, so it has to go before the function
        // returns.
        popups->Opened.Remove(token);
        return opened;
    }

    // Records the manager's events under a prefix.
    void Watch(TavloNavigation::ContentManagerBase* manager, const std::string& prefix) {
        // These listeners stay for the rest of the test. They copy the prefix, so the events of
        // several managers can be told apart in one journal.
        manager->Opening.Add([this, prefix](std::string t) { journal.Add(prefix + " Opening " + t); });
        manager->Opened.Add([this, prefix](std::string t) { journal.Add(prefix + " Opened " + t); });
        manager->Closing.Add([this, prefix](std::string t) { journal.Add(prefix + " Closing " + t); });
        manager->Closed.Add([this, prefix](std::string t) { journal.Add(prefix + " Closed " + t); });
        manager->ActiveViewChanged.Add(
            [this, prefix](std::string t) { journal.Add(prefix + " Changed " + t); });
    }

    // Starts the managers (their start hooks build the type tables).
    void Begin() { world.Step(); }

    // The count runs from the start of the test, so a second identical error raises it from 1 to
    // 2.
    int ErrorCount(const std::string& text) {
        return static_cast<int>(world.Logs().Count(engine::LogType::Error, text));
    }

    engine::testing::TestWorld world;
    engine::GameObject* root = nullptr;
    TavloNavigation::Nav* nav = nullptr;
    TavloNavigation::PanelManager* panels = nullptr;
    TavloNavigation::PopupManager* popups = nullptr;
    TavloNavigation::OverlayManager* overlays = nullptr;
    Journal journal;
};

}  // namespace navtest
