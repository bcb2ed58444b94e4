/*
 * Multiplies a transform's scale by a clamped aspect-ratio factor when enabled and puts the
 * earlier scale back when disabled.
 */
#include "game/screens/UIScaleUtility.h"

#include "engine/platform/Screen.h"
#include "game/screens/NumberExtensions.h"

namespace Game::Scripts::UI {

float UIScaleUtility::ScaleFactor(float screenWidth, float screenHeight) const {
    if (screenHeight <= 0 || _referenceResolution.y <= 0 || _referenceResolution.x <= 0)
        return 1.0f;
    const float screenAspect = screenWidth / screenHeight;
    const float referenceAspect = _referenceResolution.x / _referenceResolution.y;
    // With the default reference (about 0.462), a 1080 x 1920 screen gives 0.5625 / 0.462, about
    // 1.22; a square one gives 2.17 and is cut to 1.7.
    return NumberExtensions::Clamp(screenAspect / referenceAspect, 0.5f, _clampScale);
}

engine::Transform* UIScaleUtility::Target() {
    if (!_scaleContent)
        return GetTransform();
    if (!_content)
        _content = GetTransform()->GetChild(0);
    return _content.Get();
}

void UIScaleUtility::OnEnable() {
    engine::Transform* target = Target();
    if (!target)
        return;
    // Saved before scaling, so OnDisable can undo it and repeated enabling doesn't compound the
    // factor.
    _initScale = target->LocalScale();
    const engine::Screen& screen = engine::Screen::Current();
    const float factor = ScaleFactor(static_cast<float>(screen.Width()), static_cast<float>(screen.Height()));
    target->SetLocalScale(target->LocalScale() * factor);
}

void UIScaleUtility::OnDisable() {
    if (engine::Transform* target = Target())
        target->SetLocalScale(_initScale);
}

}  // namespace Game::Scripts::UI
