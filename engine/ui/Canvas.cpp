/*
 * Computes a canvas's pixel scale, finds the canvas that governs an object, and ties canvases to
 * the world's UiSystem while they are enabled. ComputeScaleFactor only returns a number and leaves
 * the factor kept from the last layout untouched.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

float Canvas::ComputeScaleFactor(int screenWidth, int screenHeight) const {
    if (_scaleMode == ScaleMode::ConstantPixelSize)
        return _constantScale > 0 ? _constantScale : 1.0f;
    // Keeps zero and negative sizes away from the divisions and logarithms below.
    if (_referenceResolution.x <= 0 || _referenceResolution.y <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return 1.0f;
    if (_screenMatch == ScreenMatch::Expand)
        return std::min(static_cast<float>(screenWidth) / _referenceResolution.x,
                        static_cast<float>(screenHeight) / _referenceResolution.y);
    // Blend width and height fit in log space so that doubling one and halving the other cancel.
    const float logWidth = std::log2(static_cast<float>(screenWidth) / _referenceResolution.x);
    const float logHeight = std::log2(static_cast<float>(screenHeight) / _referenceResolution.y);
    // The setter stores the value as given, so it is limited here.
    const float match = std::clamp(_match, 0.0f, 1.0f);
    // With a 1080x1920 reference, a 2160x960 screen gives logs of 1 and -1; a match of 0.5 yields
    // 0, hence a factor of 1, where averaging the ratios 2 and 0.5 would give 1.25.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

bool Canvas::IsRootCanvas() const {
    Transform* parent = GetTransform()->Parent();
    // Only the direct parent counts: a plain object in between makes this a root even with another
    // canvas higher up.
    return !parent || !parent->GetGameObject()->GetComponent<RectTransform>();
}

Canvas* Canvas::Of(const GameObject* object) {
    // Starts at the object itself; a null object skips the loop and returns null.
    for (const GameObject* go = object; go;) {
        if (auto* canvas = go->GetComponent<Canvas>())
            return canvas;
        Transform* parent = go->GetTransform()->Parent();
        go = parent ? parent->GetGameObject() : nullptr;
    }
    return nullptr;
}

RectTransform* Canvas::GetRectTransform() const {
    return GetGameObject()->GetComponent<RectTransform>();
}

void Canvas::Awake() {
    // Having this component also makes a canvas placed directly below a nested one, through
    // IsRootCanvas.
    if (!GetRectTransform())
        GetGameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    UiSystem& ui = UiSystem::Of(GetWorld());
    ui.RegisterCanvas(this);
    if (IsRootCanvas())
        ui.FitCanvas(*this);
}
void Canvas::OnDisable() {
    // The world may be shutting down: never create the UI just to leave it.
    if (auto* ui = GetWorld().FindService<UiSystem>())
        ui->UnregisterCanvas(this);
}

}  // namespace engine::ui
