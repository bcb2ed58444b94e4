#pragma once
// The steps of one game run that stand on their own, in the order RunGame takes them: the
// deployment settings with their defaults, the game-management service, the window, the
// screenshot folder, the bounds and clock of the player loop, and the summary at the end.

#include <memory>
#include <string>

#include "app/nomfare/DefaultService.h"
#include "app/nomfare/GameApp.h"
#include "engine/platform/Platform.h"
#include "gm/core/TavGmDeploymentSettings.h"

namespace engine {
class Window;
}

namespace gmservice {
class GmService;
}

namespace nomfare {

// The deployment file's settings when one is named, with a game id, an application version and a
// store identifier filled in where it leaves them out; false with a reason when it cannot be read.
bool LoadDeployment(const GameOptions& options, TavloGM::TavGmDeploymentSettings& deployment,
                    std::string& error);

// Points `deployment` at the service the run talks to: the URL the options name, else the
// deployment's own, else the platform's default (DefaultService.h: the local service started in
// this process on desktop, returned in `defaultService`, which must outlive the run). False with a
// reason when the default one cannot be had.
bool ConnectGameService(const GameOptions& options, TavloGM::TavGmDeploymentSettings& deployment,
                        std::unique_ptr<DefaultService>& defaultService, std::string& error);

// The run's window, or none for a headless run; false with a reason when one is wanted and cannot
// be made.
bool OpenWindow(const GameOptions& options, std::unique_ptr<engine::Window>& window, std::string& error);

// Creates the screenshot folder when the run takes screenshots; false with a reason otherwise.
bool PrepareScreenshotFolder(const GameOptions& options, bool windowed, std::string& error);

// How many frames the run may take (0 = no bound): the options' own, else 600 in an offscreen
// window without a level bound, which nobody can close.
long long FrameBound(const GameOptions& options, const engine::Window* window);

// The player loop's options: the frame bound, a fixed frame length where nobody watches the frames
// go by in real time (headless, offscreen or recorded), and pacing only in a real window.
engine::RunOptions LoopOptions(const GameOptions& options, const engine::Window* window, long long frames);

// Logs the summary lines of a run that took `seconds` of real time; returns the exit status, 1
// when the run stopped short of its level bound.
int ReportSummary(const GameOptions& options, const GameSummary& result, double seconds);

}  // namespace nomfare
