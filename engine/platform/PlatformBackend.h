#pragma once
// What each platform's backend supplies besides the classes whose members it implements
// (Window, Application's device facts, RunPlayerLoop, Reachability, the HTTP transport, the file
// flush). One implementation per platform in the desktop/ and web/ sub-folders, picked by the
// build; engine/platform/PORTING.md lists everything a new platform must provide.

#include <string>

namespace engine {

// Opens a link that Application::OpenURL already checked (http or https, no control characters)
// outside the game: the system browser on desktop, a new tab in a browser. Returns whether it was
// handed on.
bool OpenLinkOutsideTheGame(const std::string& url);

// Vibrates the device for `milliseconds` (1 to Haptics::kMaxMilliseconds); returns false where the
// platform has no vibration. Never blocks.
bool VibrateDevice(int milliseconds);

}  // namespace engine
