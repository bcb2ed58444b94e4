#pragma once
// The system mouse cursor's visibility as the game asks for it. The program that owns the window
// installs the handler that really shows or hides the cursor; without one (headless runs, tests)
// only the requested state is kept.

#include <functional>

namespace Game::Scripts::Helpers {

class SystemCursor {
public:
    using Handler = std::function<void(bool visible)>;

    static bool Visible() { return _visible; }
    static void SetVisible(bool visible);
    // Replaces what applies a change; an empty handler only records it.
    static void SetHandler(Handler handler) { _handler = std::move(handler); }
    // Back to a visible cursor and no handler.
    static void ResetClassState();

private:
    static inline bool _visible = true;
    static inline Handler _handler;
};

}  // namespace Game::Scripts::Helpers
