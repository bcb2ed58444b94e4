#pragma once
// A label: UTF-8 text drawn with a TrueType face at a size in canvas units, aligned in its rect,
// wrapped at spaces, with optional rich-text markup (bold, colour, links). Glyphs are rasterised
// at the size they cover on screen so text stays crisp at any canvas scale. Links can be hit
// tested under a pointer.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace engine::ui {

enum class TextAlignment { Left, Center, Right };
enum class TextVerticalAlignment { Top, Middle, Bottom };

class Text : public Graphic {
public:
    const std::string& GetText() const { return _text; }
    void SetText(std::string text);
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size);
    bool Bold() const { return _bold; }
    void SetBold(bool bold);
    TextAlignment Alignment() const { return _alignment; }
    void SetAlignment(TextAlignment alignment);
    TextVerticalAlignment VerticalAlignment() const { return _verticalAlignment; }
    void SetVerticalAlignment(TextVerticalAlignment alignment);
    bool WordWrap() const { return _wrap; }
    void SetWordWrap(bool wrap);
    bool RichText() const { return _richText; }
    void SetRichText(bool rich);
    // Multiplies the face's line height.
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing);

    // An outline of `width` canvas units drawn around every glyph, under it (0 for none); it keeps
    // light text readable over a busy or light background.
    float OutlineWidth() const { return _outlineWidth; }
    const engine::Color& OutlineColor() const { return _outlineColor; }
    void SetOutline(const engine::Color& color, float width);
    // A copy of the glyphs drawn `offset` canvas units away (y up) in `color`, under the text and
    // its outline; a zero offset draws none.
    glm::vec2 ShadowOffset() const { return _shadowOffset; }
    const engine::Color& ShadowColor() const { return _shadowColor; }
    void SetShadow(const engine::Color& color, glm::vec2 offset);

    // Faces for regular and bold runs; the default UI faces when unset.
    void SetFonts(std::shared_ptr<Font> regular, std::shared_ptr<Font> bold);

    // The markup-free text and the links found in it.
    const ParsedRichText& Parsed() const;
    // Number of laid-out lines.
    int LineCount();
    // Width and height the text needs, in canvas units (unwrapped width).
    float PreferredWidth();
    float PreferredHeight();

    // The index of the link under a screen point (pixels, y up), or -1.
    int FindIntersectingLink(glm::vec2 screenPoint);
    // The id of the link under a screen point, if any.
    std::optional<std::string> LinkAt(glm::vec2 screenPoint);
    const std::vector<std::string>& Links() const { return Parsed().links; }

    // One placed glyph, in the rect's space.
    struct PlacedGlyph {
        glm::vec2 min{0}, max{0};          // quad
        glm::vec2 cellMin{0}, cellMax{0};  // advance box used for link hits
        glm::vec2 uvTopLeft{0}, uvBottomRight{0};
        std::optional<engine::Color> color;
        int link = -1;
        bool bold = false;
        bool visible = false;
        int line = 0;
    };
    // The glyphs as last laid out (lays out for the current rect and scale first).
    const std::vector<PlacedGlyph>& Glyphs();

    void Populate(UiMeshBuilder& builder) override;

    // The raster size for text wanted at `wantedPixels`: exact up to ExactRasterPixels, above that
    // the nearest of a ladder of sizes a few percent apart, the glyphs scaled to the size wanted.
    // A text whose scale is tweened (a pop-in from zero) then rasterises a few dozen sizes rather
    // than every one, so it cannot fill the glyph atlas and force it to start over mid-frame.
    static constexpr int ExactRasterPixels = 32;
    static constexpr float RasterStep = 1.06f;
    static int RasterPixelSize(float wantedPixels);

private:
    void EnsureParsed() const;
    void EnsureLayout(float pixelsPerUnit);
    void EnsureLayout(float pixelsPerUnit, const Rect& rect);
    float CurrentPixelsPerUnit() const;
    // Loads the default faces where none were set; false (logged once) when they are missing.
    bool EnsureFonts();
    Font& FaceFor(bool bold);

    std::string _text;
    float _fontSize = 36;
    bool _bold = false;
    TextAlignment _alignment = TextAlignment::Left;
    TextVerticalAlignment _verticalAlignment = TextVerticalAlignment::Top;
    bool _wrap = true;
    bool _richText = true;
    float _lineSpacing = 1.0f;
    engine::Color _outlineColor = engine::Color::Clear();
    float _outlineWidth = 0;
    engine::Color _shadowColor = engine::Color::Clear();
    glm::vec2 _shadowOffset{0};
    std::shared_ptr<Font> _regular, _boldFace;

    mutable ParsedRichText _parsed;
    mutable bool _parsedValid = false;
    std::vector<PlacedGlyph> _glyphs;
    int _lines = 0;
    float _preferredWidth = 0, _preferredHeight = 0;
    // Inputs of the last layout; a change in any of them lays out again.
    bool _layoutValid = false;
    Rect _layoutRect;
    int _layoutPixelSize = 0;
    std::uint64_t _regularVersion = 0, _boldVersion = 0;
};

}  // namespace engine::ui
