// The UI: the draw lists handed to RenderScene this frame, over the 3D scene in submission
// order, each command clipped to its rectangle (a scissor) and scaled from the list's screen
// size to the target's.

#include <cmath>
#include <cstddef>

#include "engine/render/GlShaders.h"
#include "engine/render/RenderPasses.h"

namespace engine {

void UiPass::Init() {
    _program.Build(shaders::kUiVertex, shaders::kTexturedFragment);
    _geometry.Create(sizeof(ui::UiVertex), {{0, 2, offsetof(ui::UiVertex, position)},
                                            {1, 2, offsetof(ui::UiVertex, uv)},
                                            {2, 4, offsetof(ui::UiVertex, color)}});
}

void UiPass::Release() {
    _geometry.Release();
    _program.Release();
}

void UiPass::Draw(PassContext& context, World& world, glm::ivec2 targetSize) {
    const auto& lists = RenderScene::Of(world).UiLists();
    if (lists.empty())
        return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    _program.Use();
    _program.Set("uMainTex", 0);
    for (const ui::UiDrawList* list : lists) {
        if (list->Empty() || list->vertices.empty())
            continue;
        const float w = static_cast<float>(list->screenWidth > 0 ? list->screenWidth : targetSize.x);
        const float h = static_cast<float>(list->screenHeight > 0 ? list->screenHeight : targetSize.y);
        const float sx = static_cast<float>(targetSize.x) / w, sy = static_cast<float>(targetSize.y) / h;
        _program.Set("uScreen", glm::vec2(w, h));
        _geometry.Upload(list->vertices.data(), list->vertices.size() * sizeof(ui::UiVertex),
                         list->indices.data(), list->indices.size() * sizeof(std::uint32_t));
        for (const ui::UiDrawCommand& command : list->commands) {
            if (command.indexCount == 0 || command.firstIndex + command.indexCount > list->indices.size())
                continue;
            const ui::UiBitmap& bitmap = command.texture ? *command.texture : *ui::UiBitmap::White();
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, context.cache.UiTexture(bitmap));
            const int x0 = static_cast<int>(std::floor(command.clip.x * sx));
            const int y1 = static_cast<int>(std::ceil((command.clip.y + command.clip.height) * sy));
            const int x1 = static_cast<int>(std::ceil((command.clip.x + command.clip.width) * sx));
            const int y0 = static_cast<int>(std::floor(command.clip.y * sy));
            if (x1 <= x0 || y1 <= y0)
                continue;
            glScissor(x0, targetSize.y - y1, x1 - x0, y1 - y0);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(command.firstIndex) *
                                                   sizeof(std::uint32_t)));
            context.Count(static_cast<GLsizei>(command.indexCount), 1);
            ++context.stats.uiCommands;
        }
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

}  // namespace engine
