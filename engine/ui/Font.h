#pragma once
// A TrueType face rasterised on demand into a glyph atlas (one RGBA bitmap per face: white texels
// whose alpha is the glyph's coverage), so text of any size draws from one texture. The default
// faces are the DejaVu Sans regular and bold files of the system's font packages, looked up at
// run time.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ui/UiDrawList.h"

namespace engine::ui {

struct FontError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Font {
public:
    // One rasterised glyph at one pixel size. Box and advance in pixels; the box is relative to the
    // pen position on the baseline with y up.
    struct Glyph {
        float advance = 0;
        glm::vec2 boxMin{0};
        glm::vec2 boxMax{0};
        glm::vec2 uvTopLeft{0};
        glm::vec2 uvBottomRight{0};
        bool visible = false;  // false for spaces and other empty glyphs
    };

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Reads a .ttf file; FontError with the path when it cannot be read or parsed.
    static std::shared_ptr<Font> Load(const std::string& path);
    static std::shared_ptr<Font> FromMemory(std::vector<std::uint8_t> data, std::string name);

    // The default UI faces, loaded once per process. FontError naming the file, the folders
    // searched and the package to install when the file is missing.
    static std::shared_ptr<Font> Default(bool bold = false);
    static constexpr const char* kRegularFile = "DejaVuSans.ttf";
    static constexpr const char* kBoldFile = "DejaVuSans-Bold.ttf";
    // Folders searched for font files: $NOMFARE_FONT_DIR first, then the system's font folders.
    static std::vector<std::string> SearchFolders();
    // The full path of a font file in the search folders, or empty.
    static std::string FindFontFile(const std::string& fileName);

    const std::string& Name() const { return _name; }
    // Vertical metrics in pixels for a font size (the em height in pixels).
    float Ascent(float pixelSize) const;
    float Descent(float pixelSize) const;  // negative: below the baseline
    float LineHeight(float pixelSize) const;

    // Largest raster size; bigger text is drawn from glyphs of this size, scaled up.
    static constexpr int kMaxPixelSize = 512;
    // The glyph of a code point at an integer pixel size (clamped to [1, kMaxPixelSize]),
    // rasterised into the atlas on first use.
    const Glyph& GetGlyph(char32_t codepoint, int pixelSize);
    float Kerning(char32_t left, char32_t right, int pixelSize) const;
    // Whether the face has an outline for the code point (others draw as the missing-glyph box).
    bool HasGlyph(char32_t codepoint) const;

    std::shared_ptr<const UiBitmap> Atlas() const { return _atlas; }

private:
    struct Impl;
    Font(std::vector<std::uint8_t> data, std::string name);
    bool Pack(int width, int height, int& x, int& y);
    void GrowAtlas();
    // Keeps a white texel in the atlas (see UiBitmap::whiteTexelX).
    void ReserveWhiteTexel();

    std::unique_ptr<Impl> _impl;
    std::vector<std::uint8_t> _data;
    std::string _name;
    std::shared_ptr<UiBitmap> _atlas;
    std::unordered_map<std::uint64_t, Glyph> _glyphs;
    int _shelfX = 1, _shelfY = 1, _shelfHeight = 0;
};

}  // namespace engine::ui
