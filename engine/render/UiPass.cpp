// The UI: the draw lists handed to RenderScene this frame, over the 3D scene in submission
// order, each command clipped to its rectangle and scaled from the list's screen size to the
// target's. Commands are drawn in as few calls as their textures allow: the clip rectangle and the
// texture's slot travel with the vertices, a call reads up to four textures, and untextured shapes
// are drawn from a white texel of one of the call's textures (a font atlas keeps one), so a screen
// of text in two fonts and shapes is one call.

#include <cmath>
#include <cstddef>

#include "engine/render/GlShaders.h"
#include "engine/render/RenderPasses.h"

namespace engine {
namespace {

bool IsWhite(const ui::UiBitmap& bitmap) {
    return bitmap.id == ui::UiBitmap::White()->id;
}

bool HasWhiteTexel(const ui::UiBitmap& bitmap) {
    return bitmap.whiteTexelX >= 0 && bitmap.whiteTexelY >= 0 && bitmap.whiteTexelX < bitmap.width &&
           bitmap.whiteTexelY < bitmap.height;
}

}  // namespace

void UiPass::Init() {
    _program.Build(shaders::kUiVertex, shaders::kUiFragment);
    _geometry.Create(sizeof(Vertex), {{0, 2, offsetof(Vertex, position)},
                                      {1, 2, offsetof(Vertex, uv)},
                                      {2, 4, offsetof(Vertex, color)},
                                      {3, 4, offsetof(Vertex, clip)},
                                      {4, 1, offsetof(Vertex, slot)}});
}

int UiPass::Call::SlotOf(const ui::UiBitmap& bitmap) {
    for (int i = 0; i < bitmapCount; ++i)
        if (bitmaps[i]->id == bitmap.id)
            return i;
    if (bitmapCount == kTexturesPerCall)
        return -1;
    bitmaps[bitmapCount] = &bitmap;
    return bitmapCount++;
}

void UiPass::Release() {
    _geometry.Release();
    _program.Release();
}

void UiPass::Draw(PassContext& context, World& world, glm::ivec2 targetSize) {
    const auto& lists = RenderScene::Of(world).UiLists();
    if (lists.empty())
        return;
    _vertices.clear();
    _indices.clear();
    _calls.clear();
    _calls.emplace_back();
    for (const ui::UiDrawList* list : lists) {
        if (list->Empty() || list->vertices.empty())
            continue;
        const float w = static_cast<float>(list->screenWidth > 0 ? list->screenWidth : targetSize.x);
        const float h = static_cast<float>(list->screenHeight > 0 ? list->screenHeight : targetSize.y);
        const float sx = static_cast<float>(targetSize.x) / w, sy = static_cast<float>(targetSize.y) / h;
        const auto base = static_cast<std::uint32_t>(_vertices.size());
        for (const ui::UiVertex& v : list->vertices)
            _vertices.push_back(
                {{v.position.x * sx, v.position.y * sy}, v.uv, Rgba(v.color), glm::vec4(0), 0});
        const std::size_t commandCount = list->commands.size();
        for (std::size_t c = 0; c < commandCount; ++c) {
            const ui::UiDrawCommand& command = list->commands[c];
            if (command.indexCount == 0 || command.firstIndex + command.indexCount > list->indices.size())
                continue;
            const int x0 = static_cast<int>(std::floor(command.clip.x * sx));
            const int y1 = static_cast<int>(std::ceil((command.clip.y + command.clip.height) * sy));
            const int x1 = static_cast<int>(std::ceil((command.clip.x + command.clip.width) * sx));
            const int y0 = static_cast<int>(std::floor(command.clip.y * sy));
            if (x1 <= x0 || y1 <= y0)
                continue;
            // The same pixels a scissor of this rectangle would keep, in window coordinates.
            const glm::vec4 clip(static_cast<float>(x0), static_cast<float>(targetSize.y - y1),
                                 static_cast<float>(x1), static_cast<float>(targetSize.y - y0));
            const ui::UiBitmap* bitmap =
                command.texture ? command.texture.get() : ui::UiBitmap::White().get();
            if (IsWhite(*bitmap)) {
                // Drawn from a white texel of a texture the call reads already or, failing that, of
                // the next command's.
                const Call& call = _calls.back();
                const ui::UiBitmap* host = nullptr;
                for (int i = 0; i < call.bitmapCount && !host; ++i)
                    if (HasWhiteTexel(*call.bitmaps[i]))
                        host = call.bitmaps[i];
                if (!host && c + 1 < commandCount && list->commands[c + 1].texture &&
                    HasWhiteTexel(*list->commands[c + 1].texture))
                    host = list->commands[c + 1].texture.get();
                if (host)
                    bitmap = host;
            }
            int slot = _calls.back().SlotOf(*bitmap);
            if (slot < 0) {
                _calls.push_back({});
                _calls.back().firstIndex = static_cast<std::uint32_t>(_indices.size());
                slot = _calls.back().SlotOf(*bitmap);
            }
            const bool fromWhiteTexel = !IsWhite(*bitmap) && (!command.texture || IsWhite(*command.texture));
            const glm::vec2 whiteUv = fromWhiteTexel
                                          ? glm::vec2((static_cast<float>(bitmap->whiteTexelX) + 0.5f) /
                                                          static_cast<float>(bitmap->width),
                                                      (static_cast<float>(bitmap->whiteTexelY) + 0.5f) /
                                                          static_cast<float>(bitmap->height))
                                          : glm::vec2(0);
            const auto first = static_cast<std::uint32_t>(_indices.size());
            for (std::uint32_t i = 0; i < command.indexCount; ++i) {
                const std::uint32_t index = list->indices[command.firstIndex + i];
                if (index >= list->vertices.size())
                    continue;
                Vertex& vertex = _vertices[base + index];
                vertex.clip = clip;
                vertex.slot = static_cast<float>(slot);
                if (fromWhiteTexel)
                    vertex.uv = whiteUv;
                _indices.push_back(base + index);
            }
            const auto count = static_cast<std::uint32_t>(_indices.size()) - first;
            if (count == 0)
                continue;
            ++context.stats.uiCommands;
            _calls.back().indexCount += count;
        }
    }
    if (_indices.empty())
        return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _program.Use();
    _program.Set("uTex0", 0);
    _program.Set("uTex1", 1);
    _program.Set("uTex2", 2);
    _program.Set("uTex3", 3);
    _program.Set("uScreen", glm::vec2(targetSize));
    _geometry.Upload(_vertices.data(), _vertices.size() * sizeof(Vertex), _indices.data(),
                     _indices.size() * sizeof(std::uint32_t));
    for (const Call& call : _calls) {
        if (call.indexCount == 0)
            continue;
        // Unused units read the first texture: every sampler has something bound.
        for (int unit = 0; unit < kTexturesPerCall; ++unit) {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D,
                          context.cache.UiTexture(*call.bitmaps[unit < call.bitmapCount ? unit : 0]));
        }
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(call.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<std::uintptr_t>(call.firstIndex) * sizeof(std::uint32_t)));
        context.Count(static_cast<GLsizei>(call.indexCount), 1);
        ++context.stats.uiDraws;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace engine
