#pragma once
// The system mouse cursor's visibility as the game asks for it. The program that owns the window
// installs the handler that really shows or hides the cursor; without one (headless runs, tests)
// only the requested state is kept. It belongs to one world, so a window's handler goes with the
// run that installed it.

#include <functional>

#include "engine/core/World.h"

namespace Game::Scripts::Helpers {

class SystemCursor : public engine::WorldService {
public:
    using Handler = std::function<void(bool visible)>;

    // The cursor of `world`: visible, with no handler, until told otherwise.
    static SystemCursor& Of(engine::World& world) { return world.Service<SystemCursor>(); }

    bool Visible() const { return _visible; }
    void SetVisible(bool visible);
    // Replaces what applies a change; an empty handler only records it.
    void SetHandler(Handler handler) { _handler = std::move(handler); }

private:
    bool _visible = true;
    Handler _handler;
};

}  // namespace Game::Scripts::Helpers
