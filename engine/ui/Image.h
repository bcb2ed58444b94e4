#pragma once
// A filled shape in the element's rect: a plain or rounded rectangle, a circle (an ellipse in a
// non-square rect), a small icon drawn from code, or a bitmap. It can be partly filled from the
// left or the right (progress bars), and is a pointer target unless told otherwise.

#include <memory>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/UiDrawList.h"

namespace engine::ui {

enum class ImageShape { Rect, RoundedRect, Circle, Icon };
enum class IconKind {
    Plus,
    Minus,
    Cross,
    Check,
    ArrowRight,
    ArrowLeft,
    ArrowUp,
    ArrowDown,
    Triangle,
    Star,
    Coin
};
enum class FillMethod { None, Horizontal };
enum class FillOrigin { Left, Right };

class Image : public Graphic {
public:
    ImageShape Shape() const { return _shape; }
    void SetShape(ImageShape shape) { _shape = shape; }
    IconKind Icon() const { return _icon; }
    void SetIcon(IconKind icon) {
        _icon = icon;
        _shape = ImageShape::Icon;
    }
    // Corner radius of RoundedRect, in the rect's units (clamped to half the shorter side).
    float CornerRadius() const { return _cornerRadius; }
    void SetCornerRadius(float radius) { _cornerRadius = radius; }

    // A picture stretched over the rect (Rect shape); null draws the plain colour.
    const std::shared_ptr<const UiBitmap>& Sprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<const UiBitmap> sprite) { _sprite = std::move(sprite); }

    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    FillOrigin GetFillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(FillOrigin origin) { _fillOrigin = origin; }
    // Fraction in [0, 1] of the width drawn when the fill method is Horizontal.
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);

    void Populate(UiMeshBuilder& builder) override;
    // The shape's outline as convex pieces in the rect's space (before fill), for drawing and tests.
    void BuildShape(const Rect& rect, float pixelsPerUnit, std::vector<std::vector<glm::vec2>>& pieces) const;

private:
    ImageShape _shape = ImageShape::Rect;
    IconKind _icon = IconKind::Plus;
    float _cornerRadius = 16;
    std::shared_ptr<const UiBitmap> _sprite;
    FillMethod _fillMethod = FillMethod::None;
    FillOrigin _fillOrigin = FillOrigin::Left;
    float _fillAmount = 1;
    // The outline of the last draw and what it was built for.
    std::vector<std::vector<glm::vec2>> _outline;
    Rect _outlineRect;
    float _outlinePpu = 0;
    ImageShape _outlineShape = ImageShape::Rect;
    IconKind _outlineIcon = IconKind::Plus;
    float _outlineRadius = 0;
    std::vector<glm::vec2> _clipped;  // a piece cut by the fill, kept to be reused
};

}  // namespace engine::ui
