/*
 * Parses a TrueType face with stb_truetype and draws its glyphs into the atlas as they are first
 * asked for. GetGlyph drives the work: it looks in the cache, measures the outline, asks Pack for
 * a place, calls GrowAtlas whenever there is none, then writes coverage into the alpha channel and
 * stores the box and texture coordinates. The shelf cursor, the pixels and the glyph cache
 * describe one layout, so they must change together. The metric functions only scale font units
 * and leave the atlas alone.
 */
#include "engine/ui/Font.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "engine/base/ReadFile.h"

namespace engine::ui {

namespace {
constexpr int kAtlasWidth = 1024;
constexpr int kInitialAtlasHeight = 512;
// GrowAtlas doubles the height from 512 through 1024 and 2048 to 4096, so this has to stay the
// initial height times a power of two, or doubling would overshoot it.
constexpr int kMaxAtlasHeight = 4096;
// Empty texels between neighbours, so that linear filtering at a glyph's edge does not pick up the
// next glyph.
constexpr int kPadding = 1;
}  // namespace

struct Font::Impl {
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
};

Font::Font(std::vector<std::uint8_t> data, std::string name)
    : _impl(std::make_unique<Impl>()), _data(std::move(data)), _name(std::move(name)) {
    const int offset = stbtt_GetFontOffsetForIndex(_data.data(), 0);
    // stbtt_InitFont keeps pointing into these bytes rather than copying them, so _data must stay
    // unchanged for as long as _impl is used.
    if (offset < 0 || !stbtt_InitFont(&_impl->info, _data.data(), offset))
        throw FontError("not a TrueType font: " + _name);
    stbtt_GetFontVMetrics(&_impl->info, &_impl->ascent, &_impl->descent, &_impl->lineGap);
    _atlas = std::make_shared<UiBitmap>();
    _atlas->id = UiBitmap::NextId();
    _atlas->version = 1;
    _atlas->width = kAtlasWidth;
    _atlas->height = kInitialAtlasHeight;
    _atlas->pixels.assign(static_cast<std::size_t>(kAtlasWidth) * kInitialAtlasHeight * 4, 0);
    // Transparent texels are white too, so filtering across a glyph's edge fades the alpha without
    // darkening the colour.
    for (std::size_t i = 0; i < _atlas->pixels.size(); i += 4)
        _atlas->pixels[i] = _atlas->pixels[i + 1] = _atlas->pixels[i + 2] = 255;
    ReserveWhiteTexel();
}

Font::~Font() = default;

// Relies on an atlas with nothing packed yet, where Pack has room. The cursor is then at (1, 1),
// so the block covers 1 to 3 on both axes and the white texel is (2, 2).
void Font::ReserveWhiteTexel() {
    // A 3x3 opaque block: its centre texel samples as pure white under linear filtering.
    int x = 0, y = 0;
    Pack(3, 3, x, y);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            _atlas->pixels[(static_cast<std::size_t>(y + row) * _atlas->width + x + col) * 4 + 3] = 255;
    _atlas->whiteTexelX = x + 1;
    _atlas->whiteTexelY = y + 1;
}

std::shared_ptr<Font> Font::FromMemory(std::vector<std::uint8_t> data, std::string name) {
    if (data.empty())
        throw FontError("empty font data: " + name);
    return std::shared_ptr<Font>(new Font(std::move(data), std::move(name)));
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
    const std::optional<std::string> text = ReadFile(path);
    if (!text)
        throw FontError("cannot open font file " + path);
    return FromMemory(std::vector<std::uint8_t>(text->begin(), text->end()), path);
}

std::vector<std::string> Font::SearchFolders() {
    std::vector<std::string> folders;
    if (const char* env = std::getenv("NOMFARE_FONT_DIR"); env && *env)
        folders.emplace_back(env);
    for (const char* folder : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                               "/usr/share/fonts/TTF", "/usr/local/share/fonts"})
        folders.emplace_back(folder);
    return folders;
}

std::string Font::FindFontFile(const std::string& fileName) {
    std::error_code ec;
    for (const auto& folder : SearchFolders()) {
        const auto path = std::filesystem::path(folder) / fileName;
        if (std::filesystem::is_regular_file(path, ec))
            return path.string();
    }
    return {};
}

std::shared_ptr<Font> Font::Default(bool bold) {
    static std::mutex mutex;
    static std::shared_ptr<Font> faces[2];
    std::lock_guard lock(mutex);
    auto& face = faces[bold ? 1 : 0];
    if (face)
        return face;
    const std::string file = bold ? kBoldFile : kRegularFile;
    const std::string path = FindFontFile(file);
    if (path.empty()) {
        std::string searched;
        for (const auto& folder : SearchFolders())
            searched += (searched.empty() ? "" : ", ") + folder;
        throw FontError(
            "UI font " + file + " not found (searched " + searched +
            "); install the fonts-dejavu-core package or point NOMFARE_FONT_DIR at a folder holding it");
    }
    // A failed load throws before the slot is set, so a later call searches again.
    face = Load(path);
    return face;
}

float Font::Ascent(float pixelSize) const {
    return static_cast<float>(_impl->ascent) * stbtt_ScaleForMappingEmToPixels(&_impl->info, pixelSize);
}
float Font::Descent(float pixelSize) const {
    return static_cast<float>(_impl->descent) * stbtt_ScaleForMappingEmToPixels(&_impl->info, pixelSize);
}
float Font::LineHeight(float pixelSize) const {
    // The descent is negative, so subtracting it adds. With 2048 units per em, size 32 scales by
    // 1/64: ascent 1600, descent -400 and no gap give 31.25 pixels.
    return static_cast<float>(_impl->ascent - _impl->descent + _impl->lineGap) *
           stbtt_ScaleForMappingEmToPixels(&_impl->info, pixelSize);
}

bool Font::HasGlyph(char32_t codepoint) const {
    return stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(codepoint)) != 0;
}

float Font::Kerning(char32_t left, char32_t right, int pixelSize) const {
    const int k =
        stbtt_GetCodepointKernAdvance(&_impl->info, static_cast<int>(left), static_cast<int>(right));
    return static_cast<float>(k) *
           stbtt_ScaleForMappingEmToPixels(&_impl->info, static_cast<float>(pixelSize));
}

// Fills shelves from left to right, each as tall as its tallest item. At _shelfX 1000 a width of
// 30 needs 1031 of 1024 columns, so the cursor drops to a new shelf. A false return leaves x and y
// alone but keeps that move, and a retry after growth carries on from there.
bool Font::Pack(int width, int height, int& x, int& y) {
    if (_shelfX + width + kPadding > _atlas->width) {
        _shelfX = kPadding;
        _shelfY += _shelfHeight + kPadding;
        _shelfHeight = 0;
    }
    if (_shelfY + height + kPadding > _atlas->height)
        return false;
    x = _shelfX;
    y = _shelfY;
    _shelfX += width + kPadding;
    _shelfHeight = std::max(_shelfHeight, height);
    return true;
}

// Doubling keeps the references GetGlyph has handed out valid, but at full height the clear ends
// them, so a caller must not hold one across another GetGlyph call.
void Font::GrowAtlas() {
    if (_atlas->height >= kMaxAtlasHeight) {
        // Full: start over. Glyphs are rasterised again as they are asked for.
        _glyphs.clear();
        std::fill(_atlas->pixels.begin(), _atlas->pixels.end(), 0);
        for (std::size_t i = 0; i < _atlas->pixels.size(); i += 4)
            _atlas->pixels[i] = _atlas->pixels[i + 1] = _atlas->pixels[i + 2] = 255;
        _shelfX = _shelfY = kPadding;
        _shelfHeight = 0;
        ReserveWhiteTexel();
    } else {
        const int oldHeight = _atlas->height;
        _atlas->height *= 2;
        // The width stays the same, so old rows keep their offsets and the new ones follow them.
        _atlas->pixels.resize(static_cast<std::size_t>(_atlas->width) * _atlas->height * 4, 0);
        for (std::size_t i = static_cast<std::size_t>(_atlas->width) * oldHeight * 4;
             i < _atlas->pixels.size(); i += 4)
            _atlas->pixels[i] = _atlas->pixels[i + 1] = _atlas->pixels[i + 2] = 255;
        // Texture coordinates are fractions of the height: rescale the cached ones.
        for (auto& [key, glyph] : _glyphs) {
            // A glyph at row 256 of 512 had v 0.5; of 1024 it is 0.25.
            glyph.uvTopLeft.y *= 0.5f;
            glyph.uvBottomRight.y *= 0.5f;
        }
    }
    ++_atlas->version;
}

const Font::Glyph& Font::GetGlyph(char32_t codepoint, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    // Clamped sizes reach at most 512 and fit in the low 16 bits: 'A' (0x41) at size 32 gives
    // 0x410020.
    const std::uint64_t key =
        (static_cast<std::uint64_t>(codepoint) << 16) | static_cast<std::uint64_t>(pixelSize);
    if (auto it = _glyphs.find(key); it != _glyphs.end())
        return it->second;
    const float scale = stbtt_ScaleForMappingEmToPixels(&_impl->info, static_cast<float>(pixelSize));
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&_impl->info, static_cast<int>(codepoint), &advance, &bearing);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&_impl->info, static_cast<int>(codepoint), scale, scale, &x0, &y0, &x1, &y1);
    Glyph glyph;
    glyph.advance = static_cast<float>(advance) * scale;
    const int w = x1 - x0, h = y1 - y0;
    // A glyph larger than the whole atlas could never be packed; it draws as empty space.
    const bool fits = w + 2 * kPadding <= _atlas->width && h + 2 * kPadding <= kMaxAtlasHeight;
    if (w > 0 && h > 0 && fits) {
        int px = 0, py = 0;
        // GrowAtlas may empty _glyphs, which is why the new entry is added only at the end.
        while (!Pack(w, h, px, py))
            GrowAtlas();
        std::vector<unsigned char> coverage(static_cast<std::size_t>(w) * h);
        stbtt_MakeCodepointBitmap(&_impl->info, coverage.data(), w, h, w, scale, scale,
                                  static_cast<int>(codepoint));
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                _atlas->pixels[(static_cast<std::size_t>(py + row) * _atlas->width + px + col) * 4 + 3] =
                    coverage[static_cast<std::size_t>(row) * w + col];
        ++_atlas->version;
        // stb's box has y down from the baseline; ours has y up.
        glyph.boxMin = {static_cast<float>(x0), static_cast<float>(-y1)};
        // For a letter with a tail, y0 = -12 and y1 = 5 become a box from -5 to 12.
        glyph.boxMax = {static_cast<float>(x1), static_cast<float>(-y0)};
        // Read after packing, since growth changes the height.
        const float aw = static_cast<float>(_atlas->width), ah = static_cast<float>(_atlas->height);
        glyph.uvTopLeft = {static_cast<float>(px) / aw, static_cast<float>(py) / ah};
        glyph.uvBottomRight = {static_cast<float>(px + w) / aw, static_cast<float>(py + h) / ah};
        glyph.visible = true;
    }
    // Empty glyphs are cached as well, so a space keeps its advance and is not measured again.
    return _glyphs.emplace(key, glyph).first->second;
}

}  // namespace engine::ui
