/*
 * Turns a string into placed glyphs and then into quads, with a cache behind each stage. Setters
 * drop the parse, the layout or both, depending on what they affect, and the work is done when a
 * result is next needed. Measuring and link queries lay out at the scale of the object's own
 * transform, while Populate uses the scale and rect of the mesh builder. Outline and shadow are
 * applied while drawing, so they leave both caches alone.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/ui/UiMeshBuilder.h"

namespace engine::ui {

void Text::SetText(std::string text) {
    if (text == _text)
        return;
    _text = std::move(text);
    _parsedValid = false;
    _layoutValid = false;
}
void Text::SetFontSize(float size) {
    _fontSize = std::max(0.0f, size);
    _layoutValid = false;
}
void Text::SetBold(bool bold) {
    _bold = bold;
    // Boldness is written into the parsed characters, so the parse has to be redone as well as the
    // layout.
    _parsedValid = false;
    _layoutValid = false;
}
void Text::SetAlignment(TextAlignment alignment) {
    _alignment = alignment;
    _layoutValid = false;
}
void Text::SetVerticalAlignment(TextVerticalAlignment alignment) {
    _verticalAlignment = alignment;
    _layoutValid = false;
}
void Text::SetWordWrap(bool wrap) {
    _wrap = wrap;
    _layoutValid = false;
}
void Text::SetRichText(bool rich) {
    _richText = rich;
    _parsedValid = false;
    _layoutValid = false;
}
void Text::SetLineSpacing(float spacing) {
    _lineSpacing = spacing;
    _layoutValid = false;
}
void Text::SetFonts(std::shared_ptr<Font> regular, std::shared_ptr<Font> bold) {
    _regular = std::move(regular);
    _boldFace = std::move(bold);
    _layoutValid = false;
}

bool Text::EnsureFonts() {
    // A machine without the font files shows no text and says why once, rather than stopping
    // the frame.
    static bool reported = false;
    // A face that loads is kept. After a failure the next call tries again, but the static flag
    // limits the log to one message for all texts together.
    try {
        if (!_regular)
            _regular = Font::Default(false);
        if (!_boldFace)
            _boldFace = Font::Default(true);
        return true;
    } catch (const FontError& e) {
        if (!reported)
            Log::Error(std::string("[Text] ") + e.what());
        reported = true;
        return false;
    }
}

Font& Text::FaceFor(bool bold) {
    // Dereferences without a check, so EnsureFonts must have returned true beforehand.
    return bold ? *_boldFace : *_regular;
}

void Text::EnsureParsed() const {
    if (_parsedValid)
        return;
    _parsed = ParseRichText(_text, _richText);
    // Applied over the markup: with the flag set, runs that the markup left regular become bold
    // too.
    if (_bold)
        for (auto& c : _parsed.chars)
            c.bold = true;
    _parsedValid = true;
}

const ParsedRichText& Text::Parsed() const {
    EnsureParsed();
    return _parsed;
}

float Text::CurrentPixelsPerUnit() const {
    const glm::mat4 m = GetTransform()->LocalToWorldMatrix();
    // The first two columns are the transformed x and y axes, so the larger length is the stronger
    // scale. A text scaled to zero reports 1 instead of 0.
    const float ppu = std::max(glm::length(glm::vec2(m[0])), glm::length(glm::vec2(m[1])));
    return ppu > 0 ? ppu : 1.0f;
}

int Text::RasterPixelSize(float wantedPixels) {
    // NaN would pass through the clamp and has no meaningful rounding to an integer, so it is
    // caught first.
    if (!std::isfinite(wantedPixels))
        return 1;
    const float wanted = std::clamp(wantedPixels, 1.0f, static_cast<float>(Font::kMaxPixelSize));
    if (wanted <= ExactRasterPixels)
        return std::clamp(static_cast<int>(std::lround(wanted)), 1, ExactRasterPixels);
    // Finds the nearest rung in logarithmic space. For 50 wanted pixels, log(50 / 32) / log(1.06)
    // is about 7.66, which rounds to 8, and 32 * 1.06^8 gives 51, unless the font's maximum is
    // lower.
    const float steps = std::round(std::log(wanted / ExactRasterPixels) / std::log(RasterStep));
    const float size = ExactRasterPixels * std::pow(RasterStep, steps);
    return std::clamp(static_cast<int>(std::lround(size)), ExactRasterPixels, Font::kMaxPixelSize);
}

void Text::EnsureLayout(float pixelsPerUnit) {
    const RectTransform* rt = GetRectTransform();
    EnsureLayout(pixelsPerUnit, rt ? rt->GetRect() : Rect{});
}

void Text::EnsureLayout(float pixelsPerUnit, const Rect& rect) {
    EnsureParsed();
    // Clears the results so queries report an empty text. The layout is still marked invalid here,
    // so later calls keep trying.
    if (!EnsureFonts()) {
        _glyphs.clear();
        _lines = 0;
        _preferredWidth = _preferredHeight = 0;
        return;
    }
    const int pixelSize = RasterPixelSize(_fontSize * pixelsPerUnit);
    Font& regular = FaceFor(false);
    Font& bold = FaceFor(true);
    // Compares the raster size instead of the scale, so small scale changes that round to the same
    // size reuse the layout: 36 units at 0.50 and at 0.51 both give 18 pixels. The atlas versions
    // catch changes that would leave the stored texture coordinates stale.
    const bool same = _layoutValid && pixelSize == _layoutPixelSize && rect.x == _layoutRect.x &&
                      rect.y == _layoutRect.y && rect.width == _layoutRect.width &&
                      rect.height == _layoutRect.height && regular.Atlas()->version == _regularVersion &&
                      bold.Atlas()->version == _boldVersion;
    if (same)
        return;

    // Local units per raster pixel at this size.
    const float k = _fontSize / static_cast<float>(pixelSize);
    const auto& chars = _parsed.chars;
    const std::size_t n = chars.size();
    std::vector<Font::Glyph> glyphs(n);
    std::vector<float> advance(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        // Line breaks keep a zero advance and a default glyph, which keeps the arrays aligned with
        // the characters.
        if (chars[i].codepoint == U'\n')
            continue;
        Font& face = chars[i].bold ? bold : regular;
        glyphs[i] = face.GetGlyph(chars[i].codepoint, pixelSize);
        advance[i] = glyphs[i].advance * k;
        // Kerning goes into the previous character's advance, moving this one closer or further
        // away. It needs both characters in the same face and on the same side of a line break.
        if (i > 0 && chars[i - 1].codepoint != U'\n' && chars[i - 1].bold == chars[i].bold)
            advance[i - 1] += face.Kerning(chars[i - 1].codepoint, chars[i].codepoint, pixelSize) * k;
    }
    // Rasterising may have grown an atlas and moved texture coordinates: read them again.
    for (std::size_t i = 0; i < n; ++i)
        if (chars[i].codepoint != U'\n')
            glyphs[i] = (chars[i].bold ? bold : regular).GetGlyph(chars[i].codepoint, pixelSize);

    // Line breaking: at explicit breaks, and (when wrapping) at the last space that keeps the
    // line inside the rect; a word longer than the rect breaks between characters.
    struct Line {
        std::size_t begin, end;
    };
    std::vector<Line> lines;
    std::size_t start = 0;
    float unwrapped = 0;
    {
        float width = 0;
        // SIZE_MAX means that the current line has no space to break at yet.
        std::size_t lastSpace = SIZE_MAX;
        for (std::size_t i = start; i < n; ++i) {
            const char32_t cp = chars[i].codepoint;
            if (cp == U'\n') {
                // The range stops before the break and the next starts after it, so the break
                // character belongs to no line.
                lines.push_back({start, i});
                unwrapped = std::max(unwrapped, width);
                start = i + 1;
                width = 0;
                lastSpace = SIZE_MAX;
                continue;
            }
            if (cp == U' ')
                lastSpace = i;
            // A space never starts a wrap, so spaces may hang over the edge. Requiring i > start
            // puts at least one character on each wrapped line, however narrow the rect, and the
            // small tolerance absorbs float rounding.
            if (_wrap && rect.width > 0 && width + advance[i] > rect.width + 1e-3f && i > start &&
                cp != U' ') {
                // With characters 10 wide and a rect of 55, "aaa bbb" overflows at the second b:
                // the line becomes 0 to 3, the space is dropped and the next line starts at index
                // 4.
                if (lastSpace != SIZE_MAX && lastSpace > start) {
                    lines.push_back({start, lastSpace});
                    start = lastSpace + 1;
                } else {
                    lines.push_back({start, i});
                    start = i;
                }
                unwrapped = std::max(unwrapped, width);
                width = 0;
                // Measures the characters carried over to the new line, up to but not including
                // the current one, which is added below.
                for (std::size_t j = start; j < i; ++j)
                    width += advance[j];
                lastSpace = SIZE_MAX;
            }
            width += advance[i];
        }
        // Runs even for an empty text or one ending in a break, so there is at least one line and
        // lines.size() - 1 below cannot wrap around.
        lines.push_back({start, n});
        unwrapped = std::max(unwrapped, width);
    }

    // Bold runs use the regular face's metrics too, so mixed lines share one baseline and one
    // spacing.
    const float ascent = regular.Ascent(static_cast<float>(pixelSize)) * k;
    const float descent = regular.Descent(static_cast<float>(pixelSize)) * k;
    const float lineHeight = regular.LineHeight(static_cast<float>(pixelSize)) * k * _lineSpacing;
    // One glyph extent plus a line step for each further line: ascent 8, descent -2, step 12 and
    // three lines give 10 + 24 = 34.
    const float blockHeight = (ascent - descent) + lineHeight * static_cast<float>(lines.size() - 1);
    float top = rect.y + rect.height;
    // Local y points up, so the block hangs down from its top: a block of 34 centred in a rect
    // from 0 to 100 starts at 67 and ends at 33.
    if (_verticalAlignment == TextVerticalAlignment::Middle)
        top = rect.y + rect.height * 0.5f + blockHeight * 0.5f;
    if (_verticalAlignment == TextVerticalAlignment::Bottom)
        top = rect.y + blockHeight;

    _glyphs.clear();
    float widest = 0;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        std::size_t end = line.end;
        // Leaving trailing spaces out of the width keeps centred and right-aligned text from
        // shifting left. The placement loop below still gives them cells.
        while (end > line.begin && chars[end - 1].codepoint == U' ')
            --end;  // trailing spaces do not count
        float lineWidth = 0;
        for (std::size_t i = line.begin; i < end; ++i)
            lineWidth += advance[i];
        widest = std::max(widest, lineWidth);
        float x = rect.x;
        if (_alignment == TextAlignment::Center)
            x = rect.x + (rect.width - lineWidth) * 0.5f;
        if (_alignment == TextAlignment::Right)
            x = rect.x + rect.width - lineWidth;
        const float baseline = top - ascent - lineHeight * static_cast<float>(li);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            if (chars[i].codepoint == U'\n')
                continue;
            const Font::Glyph& g = glyphs[i];
            PlacedGlyph pg;
            pg.min = {x + g.boxMin.x * k, baseline + g.boxMin.y * k};
            pg.max = {x + g.boxMax.x * k, baseline + g.boxMax.y * k};
            // Cells span the full advance and the height from descent to ascent, so a link can
            // also be hit between its letters and on its spaces.
            pg.cellMin = {x, baseline + descent};
            pg.cellMax = {x + advance[i], baseline + ascent};
            pg.uvTopLeft = g.uvTopLeft;
            pg.uvBottomRight = g.uvBottomRight;
            pg.color = chars[i].color;
            pg.link = chars[i].link;
            pg.bold = chars[i].bold;
            pg.visible = g.visible;
            pg.line = static_cast<int>(li);
            _glyphs.push_back(pg);
            x += advance[i];
        }
    }
    _lines = static_cast<int>(lines.size());
    _preferredWidth = std::max(unwrapped, widest);
    // An empty text still has one line in the block height, so its preferred height is set to zero
    // separately.
    _preferredHeight = n == 0 ? 0 : blockHeight;
    _layoutValid = true;
    _layoutRect = rect;
    _layoutPixelSize = pixelSize;
    // Read after the glyph lookups, which may themselves have changed an atlas. Earlier values
    // could make the next call lay out again for nothing.
    _regularVersion = regular.Atlas()->version;
    _boldVersion = bold.Atlas()->version;
}

const std::vector<Text::PlacedGlyph>& Text::Glyphs() {
    EnsureLayout(CurrentPixelsPerUnit());
    return _glyphs;
}

int Text::LineCount() {
    EnsureLayout(CurrentPixelsPerUnit());
    return _lines;
}

float Text::PreferredWidth() {
    EnsureLayout(CurrentPixelsPerUnit());
    return _preferredWidth;
}

float Text::PreferredHeight() {
    EnsureLayout(CurrentPixelsPerUnit());
    return _preferredHeight;
}

int Text::FindIntersectingLink(glm::vec2 screenPoint) {
    const RectTransform* rt = GetRectTransform();
    if (!rt)
        return -1;
    const auto local = rt->ScreenToLocal(screenPoint);
    if (!local)
        return -1;
    // Cells are in the same local space as the converted point. Their edges are inclusive, so on a
    // shared edge the earlier glyph wins.
    for (const auto& g : Glyphs()) {
        if (g.link < 0)
            continue;
        if (local->x >= g.cellMin.x && local->x <= g.cellMax.x && local->y >= g.cellMin.y &&
            local->y <= g.cellMax.y)
            return g.link;
    }
    return -1;
}

std::optional<std::string> Text::LinkAt(glm::vec2 screenPoint) {
    const int index = FindIntersectingLink(screenPoint);
    if (index < 0)
        return std::nullopt;
    return Parsed().links[static_cast<std::size_t>(index)];
}

void Text::SetOutline(const engine::Color& color, float width) {
    _outlineColor = color;
    _outlineWidth = width > 0 ? width : 0;
}

void Text::SetShadow(const engine::Color& color, glm::vec2 offset) {
    _shadowColor = color;
    _shadowOffset = offset;
}

void Text::Populate(UiMeshBuilder& builder) {
    if (_text.empty() || _fontSize <= 0)
        return;
    const engine::Color base = DrawColor();
    if (base.a <= 0)
        return;
    // Must precede the atlas lookups: the layout may load the faces and rasterise glyphs.
    EnsureLayout(builder.PixelsPerUnit(), builder.ElementRect());
    // Also covers faces that failed to load, since that clears the glyphs; beyond this point
    // FaceFor has a face to return.
    if (_glyphs.empty())
        return;
    auto regularAtlas = FaceFor(false).Atlas();
    auto boldAtlas = FaceFor(true).Atlas();
    // Copies of the glyphs under the text: first the shadow, then the outline's eight directions.
    auto copies = [&](glm::vec2 offset, const engine::Color& tone) {
        // Scaled by the text's own alpha, so shadow and outline fade together with it.
        const engine::Color color = tone.WithAlpha(tone.a * base.a);
        for (const auto& g : _glyphs) {
            if (!g.visible)
                continue;
            builder.SetTexture(g.bold ? boldAtlas : regularAtlas);
            builder.AddQuad(g.min + offset, g.max + offset, g.uvTopLeft, g.uvBottomRight, color);
        }
    };
    if (_shadowColor.a > 0 && (_shadowOffset.x != 0 || _shadowOffset.y != 0))
        copies(_shadowOffset, _shadowColor);
    if (_outlineColor.a > 0 && _outlineWidth > 0) {
        // 0.7071 is about 1 / sqrt(2), which keeps diagonal copies at the same distance: a width
        // of 2 gives 1.414 on each axis, a length of 2.
        const float w = _outlineWidth, d = _outlineWidth * 0.7071f;
        const glm::vec2 directions[] = {{w, 0}, {-w, 0}, {0, w}, {0, -w}, {d, d}, {-d, d}, {d, -d}, {-d, -d}};
        for (glm::vec2 offset : directions)
            copies(offset, _outlineColor);
    }
    for (const auto& g : _glyphs) {
        if (!g.visible)
            continue;
        engine::Color color = base;
        // A markup colour replaces the base colour but is still tinted. The tint's alpha is forced
        // to 1, so opacity comes from the markup's alpha times the base alpha.
        if (g.color)
            color =
                engine::Color(g.color->r, g.color->g, g.color->b, g.color->a * base.a) * Tint().WithAlpha(1);
        builder.SetTexture(g.bold ? boldAtlas : regularAtlas);
        builder.AddQuad(g.min, g.max, g.uvTopLeft, g.uvBottomRight, color);
    }
}

}  // namespace engine::ui
