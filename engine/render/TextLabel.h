#pragma once
// A line (or lines, split at '\n') of text placed in the 3D scene, e.g. a floating price tag.
// Drawn with the UI's TrueType faces; by default it turns to face the camera.

#include <memory>
#include <string>

#include "engine/base/Color.h"
#include "engine/core/Component.h"

namespace engine::ui {
class Font;
}

namespace engine {

enum class TextLabelAlignment { Left, Center, Right };

class TextLabel : public Component {
public:
    std::string text;
    // Height of one line in world units.
    float size = 0.5f;
    Color color = Color::White();
    TextLabelAlignment alignment = TextLabelAlignment::Center;
    // Faces the camera; otherwise it lies in the object's XY plane, read from its -Z side.
    bool billboard = true;
    bool bold = false;
    // A rim of `outlineColor` this wide (world units) around each glyph; 0 draws none.
    float outlineWidth = 0.0f;
    Color outlineColor = Color::Black();
    // Drawn over the scene rather than hidden behind what stands in front of it (floating
    // rewards and prices that must stay readable).
    bool onTop = false;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
