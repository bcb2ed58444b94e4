#pragma once
// Replaces the system mouse cursor by one of several images, for screen recordings on a desktop.
// Its own object follows the mouse; K and L pick the previous and next image (wrapping), Space
// swaps between the image and the system cursor.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Game::Scripts::Helpers {

class FakeCursor : public engine::Component {
public:
    std::int32_t currentCursor = 0;

    void SetCursors(std::vector<engine::GameObject*> cursors);
    bool Enabled() const { return _enabled; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ShowOnly(std::int32_t index);
    void SetCursorActive(std::int32_t index, bool active);
    std::int32_t CursorCount() const { return static_cast<std::int32_t>(_cursors.size()); }

    std::vector<engine::Ref<engine::GameObject>> _cursors;
    bool _enabled = false;
};

}  // namespace Game::Scripts::Helpers
