/*
 * Enabling a label adds it to its world's RenderScene label list; disabling takes it out again.
 */
#include "engine/render/TextLabel.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderScene.h"

namespace engine {

void TextLabel::OnEnable() {
    RenderScene::AddTo(RenderScene::Of(GetWorld()).Labels(), this);
}

void TextLabel::OnDisable() {
    RenderScene::RemoveFrom(RenderScene::Of(GetWorld()).Labels(), this);
}

}  // namespace engine
