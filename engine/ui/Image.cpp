/*
 * Turns an image's shape settings into triangles. Populate skips what would be invisible, then
 * reuses the cached outline unless the rect, the scale or a shape setting changed, in which case
 * BuildShape writes it afresh. An outline is a list of convex pieces because each one is drawn
 * with FillConvex, and a partial horizontal fill first clips each piece at a vertical line.
 * Colour, sprite and fill amount are applied at draw time, so changing them leaves the cached
 * outline valid.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <vector>

#include "engine/ui/UiMeshBuilder.h"

namespace engine::ui {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// One segment per two pixels of the length passed in, rounded up and held within the limits: 50
// pixels give 25, while 4 pixels would give 2 and are raised to a minimum of 3.
int SegmentsFor(float radiusPixels, int minimum, int maximum) {
    return std::clamp(static_cast<int>(std::ceil(radiusPixels * 0.5f)), minimum, maximum);
}

// Arc from angle a0 to a1 (radians, counter-clockwise) around c.
void AddArc(std::vector<glm::vec2>& out, glm::vec2 c, glm::vec2 radius, float a0, float a1, int segments) {
    // Both ends are included, so n segments add n + 1 points. There must be at least one segment,
    // as the count is a divisor.
    for (int i = 0; i <= segments; ++i) {
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segments);
        out.push_back(c + glm::vec2(std::cos(a) * radius.x, std::sin(a) * radius.y));
    }
}

// A convex piece given in unit coordinates ([0, 1] over the rect), mapped into `r`.
void Unit(std::vector<glm::vec2>& out, const Rect& r, std::initializer_list<glm::vec2> points) {
    out.clear();
    for (const auto& p : points)
        out.push_back({r.x + p.x * r.width, r.y + p.y * r.height});
}

// A bar from a to b (unit coordinates) of the given unit thickness, as a quad.
void Bar(std::vector<glm::vec2>& out, const Rect& r, glm::vec2 a, glm::vec2 b, float thickness) {
    const glm::vec2 pa(r.x + a.x * r.width, r.y + a.y * r.height);
    const glm::vec2 pb(r.x + b.x * r.width, r.y + b.y * r.height);
    // The ends must map to different points, since a zero length cannot be normalised.
    const glm::vec2 d = glm::normalize(pb - pa);
    // Half the thickness to each side, measured on the shorter side of the rect so that strokes in
    // different directions stay equally thick in a stretched icon: 0.2 in a 100 by 50 rect is 5
    // each way, 10 in all.
    const glm::vec2 n = glm::vec2(-d.y, d.x) * (thickness * std::min(r.width, r.height) * 0.5f);
    out = {pa - n, pb - n, pb + n, pa + n};
}

// Hands out an outline's pieces one after another, emptied but with the storage of the outline
// built before, so that rebuilding the outline of a moving or resizing image allocates nothing.
class PieceWriter {
public:
    explicit PieceWriter(std::vector<std::vector<glm::vec2>>& pieces) : _pieces(pieces) {}
    // The returned reference holds only until the next call, because emplace_back may move the
    // outer vector's elements.
    std::vector<glm::vec2>& Next() {
        if (_used == _pieces.size())
            _pieces.emplace_back();
        std::vector<glm::vec2>& piece = _pieces[_used++];
        piece.clear();
        return piece;
    }
    // Drops the pieces of the outline before that this one did not use.
    void Finish() { _pieces.resize(_used); }

private:
    std::vector<std::vector<glm::vec2>>& _pieces;
    std::size_t _used = 0;
};

}  // namespace

void Image::SetFillAmount(float amount) {
    _fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

void Image::BuildShape(const Rect& r, float pixelsPerUnit,
                       std::vector<std::vector<glm::vec2>>& pieces) const {
    PieceWriter out(pieces);
    switch (_shape) {
        case ImageShape::Rect:
            out.Next() = {r.Min(), {r.x + r.width, r.y}, r.Max(), {r.x, r.y + r.height}};
            break;
        case ImageShape::RoundedRect: {
            // Half the shorter side is the limit at which two corner arcs meet; a 100 by 40 rect
            // with radius 30 is drawn with 20.
            const float radius = std::clamp(_cornerRadius, 0.0f, std::min(r.width, r.height) * 0.5f);
            std::vector<glm::vec2>& outline = out.Next();
            const int seg = SegmentsFor(radius * pixelsPerUnit, 3, 16);
            const glm::vec2 rr(radius);
            // The corners run bottom right, top right, top left, bottom left, and the straight
            // edges are simply the joins between one arc's last point and the next arc's first.
            AddArc(outline, {r.x + r.width - radius, r.y + radius}, rr, -kPi / 2, 0, seg);
            AddArc(outline, {r.x + r.width - radius, r.y + r.height - radius}, rr, 0, kPi / 2, seg);
            AddArc(outline, {r.x + radius, r.y + r.height - radius}, rr, kPi / 2, kPi, seg);
            AddArc(outline, {r.x + radius, r.y + radius}, rr, kPi, kPi * 1.5f, seg);
            break;
        }
        case ImageShape::Circle: {
            std::vector<glm::vec2>& outline = out.Next();
            const glm::vec2 radius = r.Size() * 0.5f;
            const int seg = SegmentsFor(std::max(radius.x, radius.y) * pixelsPerUnit * 2, 16, 96);
            // Stops one step short of the full turn, since the polygon closes itself and a
            // repeated first point would add a zero-length edge. With 16 segments that is 15 steps
            // to 337.5 degrees, giving 16 points.
            AddArc(outline, r.Center(), radius, 0, 2 * kPi * (1 - 1.0f / seg), seg - 1);
            break;
        }
        case ImageShape::Icon:
            switch (_icon) {
                case IconKind::Plus:
                    Bar(out.Next(), r, {0.1f, 0.5f}, {0.9f, 0.5f}, 0.2f);
                    Bar(out.Next(), r, {0.5f, 0.1f}, {0.5f, 0.9f}, 0.2f);
                    break;
                case IconKind::Minus:
                    Bar(out.Next(), r, {0.1f, 0.5f}, {0.9f, 0.5f}, 0.2f);
                    break;
                case IconKind::Cross:
                    Bar(out.Next(), r, {0.15f, 0.15f}, {0.85f, 0.85f}, 0.18f);
                    Bar(out.Next(), r, {0.15f, 0.85f}, {0.85f, 0.15f}, 0.18f);
                    break;
                case IconKind::Check:
                    Bar(out.Next(), r, {0.12f, 0.5f}, {0.4f, 0.2f}, 0.16f);
                    Bar(out.Next(), r, {0.36f, 0.2f}, {0.9f, 0.82f}, 0.16f);
                    break;
                case IconKind::ArrowRight:
                    // Shaft and head overlap between 0.5 and 0.55, so that no gap shows where the
                    // two pieces meet.
                    Unit(out.Next(), r, {{0.1f, 0.38f}, {0.55f, 0.38f}, {0.55f, 0.62f}, {0.1f, 0.62f}});
                    Unit(out.Next(), r, {{0.5f, 0.15f}, {0.92f, 0.5f}, {0.5f, 0.85f}});
                    break;
                case IconKind::ArrowLeft:
                    Unit(out.Next(), r, {{0.45f, 0.38f}, {0.9f, 0.38f}, {0.9f, 0.62f}, {0.45f, 0.62f}});
                    Unit(out.Next(), r, {{0.08f, 0.5f}, {0.5f, 0.15f}, {0.5f, 0.85f}});
                    break;
                case IconKind::ArrowUp:
                    Unit(out.Next(), r, {{0.38f, 0.1f}, {0.62f, 0.1f}, {0.62f, 0.55f}, {0.38f, 0.55f}});
                    Unit(out.Next(), r, {{0.15f, 0.5f}, {0.85f, 0.5f}, {0.5f, 0.92f}});
                    break;
                case IconKind::ArrowDown:
                    Unit(out.Next(), r, {{0.38f, 0.45f}, {0.62f, 0.45f}, {0.62f, 0.9f}, {0.38f, 0.9f}});
                    Unit(out.Next(), r, {{0.5f, 0.08f}, {0.85f, 0.5f}, {0.15f, 0.5f}});
                    break;
                case IconKind::Triangle:
                    Unit(out.Next(), r, {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.5f, 0.9f}});
                    break;
                case IconKind::Star: {
                    // A pentagon core and five points, each convex.
                    const glm::vec2 c = r.Center();
                    const glm::vec2 outer = r.Size() * 0.5f;
                    const glm::vec2 inner = outer * 0.4f;
                    glm::vec2 core[5];
                    for (int i = 0; i < 5; ++i) {
                        // Inner corners sit 36 degrees past the tips: core[0] is at 126 degrees,
                        // and the first tip, at 90, lies between core[4] at 54 and core[0].
                        const float a = kPi / 2 + kPi / 5 + 2 * kPi * static_cast<float>(i) / 5;
                        core[i] = c + glm::vec2(std::cos(a) * inner.x, std::sin(a) * inner.y);
                    }
                    for (int i = 0; i < 5; ++i) {
                        const float a = kPi / 2 + 2 * kPi * static_cast<float>(i) / 5;
                        const glm::vec2 tip = c + glm::vec2(std::cos(a) * outer.x, std::sin(a) * outer.y);
                        // Counter-clockwise: previous inner corner, tip, next inner corner.
                        out.Next() = {core[(i + 4) % 5], tip, core[i]};
                    }
                    out.Next().assign(std::begin(core), std::end(core));
                    break;
                }
                case IconKind::Coin: {
                    std::vector<glm::vec2>& disc = out.Next();
                    const int seg = SegmentsFor(std::max(r.width, r.height) * pixelsPerUnit, 16, 64);
                    AddArc(disc, r.Center(), r.Size() * 0.5f, 0, 2 * kPi * (1 - 1.0f / seg), seg - 1);
                    break;
                }
            }
            break;
    }
    // Without this, going from a star's six pieces to a plus sign's two would leave four old ones
    // to be drawn.
    out.Finish();
}

void Image::Populate(UiMeshBuilder& builder) {
    const Rect r = builder.ElementRect();
    // BuildShape relies on positive sides, both for the radius clamp and for the direction in Bar.
    if (r.width <= 0 || r.height <= 0)
        return;
    const engine::Color color = DrawColor();
    if (color.a <= 0)
        return;
    const float ppu = builder.PixelsPerUnit();
    const bool fill = _fillMethod == FillMethod::Horizontal;
    if (fill && _fillAmount <= 0)
        return;
    // With r.x 10, width 200 and amount 0.25, filling from the left cuts at 60 and from the right
    // at 160.
    const float cut =
        _fillOrigin == FillOrigin::Left ? r.x + r.width * _fillAmount : r.x + r.width * (1 - _fillAmount);
    // The outline only changes with the rect, the on-screen size and the shape settings.
    const bool same = _outlineRect.x == r.x && _outlineRect.y == r.y && _outlineRect.width == r.width &&
                      _outlineRect.height == r.height && _outlinePpu == ppu && _outlineShape == _shape &&
                      _outlineIcon == _icon && _outlineRadius == _cornerRadius && !_outline.empty();
    // An empty _outline counts as changed, so the first draw builds it.
    if (!same) {
        BuildShape(r, ppu, _outline);
        _outlineRect = r;
        _outlinePpu = ppu;
        _outlineShape = _shape;
        _outlineIcon = _icon;
        _outlineRadius = _cornerRadius;
    }
    const auto& pieces = _outline;
    // A sprite shows only on the plain rectangle; the other shapes take the white texture and so
    // keep the bare colour, even with a sprite set.
    const bool textured = _sprite && _shape == ImageShape::Rect;
    builder.SetTexture(textured ? _sprite : UiBitmap::White());
    // Plain rectangles keep hard edges; curved and slanted outlines get a one-pixel fade.
    const float feather = (_shape == ImageShape::Rect) ? 0.0f : 1.0f / ppu;
    for (const auto& piece : pieces) {
        // At a full amount the cut would lie on the rect's edge, so the pieces go out whole.
        if (fill && _fillAmount < 1) {
            // The cached piece stays whole and the cut goes into _clipped, so a moving progress
            // bar does not rebuild the outline.
            ClipPolygonX(piece, cut, _fillOrigin == FillOrigin::Left, _clipped);
            builder.FillConvex(_clipped, color, feather, r);
        } else {
            builder.FillConvex(piece, color, feather, r);
        }
    }
}

}  // namespace engine::ui
