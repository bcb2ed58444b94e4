// 3D text labels: each label's text laid out with the UI's fonts (glyphs rasterised at one pixel
// size and scaled into the world), outlined by drawing it in the rim colour at eight offsets
// first, one call per font atlas; labels drawn over the scene go last, without depth test.

#include <exception>

#include "engine/base/Utf8.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPasses.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Font.h"

namespace engine {

void LabelPass::Draw(PassContext& context, World& world, const CameraView& view, ColoredGeometry& geometry) {
    constexpr int kPixelSize = 48;  // glyphs are rasterised at this size and scaled into the world
    // A group still empty from the previous call had no labels then, so it is dropped. This must
    // precede the clearing below, which would make all groups look unused.
    std::erase_if(_groups, [](const auto& group) { return group.second.vertices.empty(); });
    for (auto& [key, buffers] : _groups)
        buffers.Clear();
    bool any = false;
    const Transform* cameraTransform = view.camera.GetTransform();
    for (TextLabel* label : RenderScene::Of(world).Labels()) {
        if (!label->IsActiveAndEnabled() || label->text.empty() || label->size <= 0)
            continue;
        std::shared_ptr<ui::Font> font;
        try {
            font = ui::Font::Default(label->bold);
        } catch (const std::exception& error) {
            // The flag keeps a font that fails in every frame from filling the log.
            if (!_reportedFontError)
                Log::Errorf("3D text labels cannot be drawn: {}", error.what());
            _reportedFontError = true;
            _atlases.clear();
            return;
        }
        const Transform* t = label->GetTransform();
        // A billboard takes the camera's axes and so stays parallel to the screen; other labels
        // turn with their own object.
        const glm::vec3 right = label->billboard ? cameraTransform->Right() : t->Right();
        const glm::vec3 up = label->billboard ? cameraTransform->Up() : t->Up();
        // World units per glyph pixel, making label->size the height of one line: size 0.5 with a
        // 60 pixel line gives 1/120.
        const float scale = label->size / font->LineHeight(static_cast<float>(kPixelSize));
        DecodeUtf8(label->text, _text);
        const std::u32string& text = _text;
        // Lay out the lines in glyph pixels, then place them around the object's position.
        _quads.clear();
        // The first line exists before any character is read, so the last entry is the current
        // line, and "A" followed by a newline counts as two lines.
        _lineWidths.assign(1, 0.0f);
        float penX = 0;
        char32_t previous = 0;
        for (char32_t cp : text) {
            if (cp == U'\n') {
                _lineWidths.push_back(0.0f);
                penX = 0;
                // Zero means no left neighbour, so no kerning is applied across a line break.
                previous = 0;
                continue;
            }
            if (previous)
                penX += font->Kerning(previous, cp, kPixelSize);
            const ui::Font::Glyph& glyph = font->GetGlyph(cp, kPixelSize);
            // A glyph with nothing to show adds no quad but still moves the pen and widens the
            // line.
            if (glyph.visible)
                _quads.push_back({glm::vec2(penX, 0) + glyph.boxMin, glm::vec2(penX, 0) + glyph.boxMax,
                                  glyph.uvTopLeft, glyph.uvBottomRight,
                                  static_cast<int>(_lineWidths.size()) - 1});
            penX += glyph.advance;
            _lineWidths.back() = penX;
            previous = cp;
        }
        const std::shared_ptr<const ui::UiBitmap> atlas = font->Atlas();
        // The group key holds a bare pointer to the atlas; this shared pointer keeps the bitmap
        // alive until the groups are drawn.
        _atlases.push_back(atlas);
        any = true;
        auto& [vertices, indices] = _groups[{label->onTop, atlas.get()}];
        const float lineHeight = font->LineHeight(static_cast<float>(kPixelSize));
        const float ascent = font->Ascent(static_cast<float>(kPixelSize));
        // With line height 60, ascent 45 and two lines the block is 120 high, and the baselines
        // fall at 60 - 45 = 15 and at -45, with y pointing up.
        const float blockHeight = lineHeight * static_cast<float>(_lineWidths.size());
        const glm::vec3 origin = t->Position();
        _offsets.clear();
        if (label->outlineWidth > 0) {
            // Converted from world units to glyph pixels because corner multiplies by scale again:
            // 0.02 at scale 1/120 is 2.4 pixels. Normalizing the offsets puts the diagonal copies
            // at the same distance as the straight ones.
            const float rim = label->outlineWidth / scale;
            const glm::vec4 rimColor = Rgba(label->outlineColor);
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (dx != 0 || dy != 0)
                        _offsets.push_back({glm::normalize(glm::vec2(dx, dy)) * rim, rimColor});
        }
        // The fill comes last, after the rim copies of all the label's glyphs. Depth is not
        // written, so index order decides what is on top, and no neighbour's rim covers a letter.
        _offsets.push_back({glm::vec2(0.0f), Rgba(label->color)});
        for (const Offset& pass : _offsets)
            for (const Quad& q : _quads) {
                const glm::vec4 color = pass.color;
                const float width = _lineWidths[static_cast<std::size_t>(q.line)];
                const float shiftX = label->alignment == TextLabelAlignment::Left    ? 0.0f
                                     : label->alignment == TextLabelAlignment::Right ? -width
                                                                                     : -width * 0.5f;
                // Baseline of the line, with the whole block centred vertically on the object.
                const float baseline = blockHeight * 0.5f - ascent - lineHeight * static_cast<float>(q.line);
                auto corner = [&](float x, float y) {
                    return origin +
                           (right * (x + shiftX + pass.offset.x) + up * (y + baseline + pass.offset.y)) *
                               scale;
                };
                // Indices count from the start of the group's shared vertex list; a second quad
                // has base 4 and draws 4, 5, 6 and 4, 6, 7. The top corners take uvMin.y because
                // the glyph's uvTopLeft belongs to its upper edge.
                const auto base = static_cast<std::uint32_t>(vertices.size());
                vertices.push_back({corner(q.min.x, q.max.y), color, {q.uvMin.x, q.uvMin.y}});
                vertices.push_back({corner(q.max.x, q.max.y), color, {q.uvMax.x, q.uvMin.y}});
                vertices.push_back({corner(q.max.x, q.min.y), color, {q.uvMax.x, q.uvMax.y}});
                vertices.push_back({corner(q.min.x, q.min.y), color, {q.uvMin.x, q.uvMax.y}});
                indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            }
    }
    // Leaves before Begin, so a frame without labels changes no GL state.
    if (!any)
        return;
    geometry.Begin(view);
    for (auto& [key, buffers] : _groups) {
        const auto& [onTop, atlas] = key;
        if (buffers.indices.empty())
            continue;
        // The test stays off until End, so groups that need it have to come earlier in the
        // iteration than the on-top ones.
        if (onTop)
            glDisable(GL_DEPTH_TEST);
        geometry.Draw(context, buffers, context.cache.UiTexture(*atlas));
    }
    geometry.End();
    // The atlases can be let go only now, after the last draw has read them through the group
    // keys.
    _atlases.clear();
}

}  // namespace engine
