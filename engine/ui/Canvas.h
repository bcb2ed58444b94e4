#pragma once
// The root of a UI tree drawn over the 3D scene. Root canvases fill the screen; their children are
// laid out in canvas units, which the canvas scales to pixels (constant, or from a reference
// resolution as phones need). Canvases draw in ascending sorting order, so a higher order is on
// top and is hit first by pointers. A canvas nested under another with OverrideSorting draws its
// subtree in its own sorting order.

#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace engine::ui {

class RectTransform;

class Canvas : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    bool OverrideSorting() const { return _overrideSorting; }
    void SetOverrideSorting(bool value) { _overrideSorting = value; }

    ScaleMode GetScaleMode() const { return _scaleMode; }
    void SetScaleMode(ScaleMode mode) { _scaleMode = mode; }
    // ConstantPixelSize: canvas units per pixel factor.
    void SetConstantScaleFactor(float factor) { _constantScale = factor; }
    // ScaleWithScreenSize: the design resolution and how much width (0) or height (1) decides.
    const glm::vec2& ReferenceResolution() const { return _referenceResolution; }
    void SetReferenceResolution(glm::vec2 resolution) { _referenceResolution = resolution; }
    float MatchWidthOrHeight() const { return _match; }
    void SetMatchWidthOrHeight(float match) { _match = match; }
    // ScaleWithScreenSize: Expand shows the whole reference rectangle on any screen shape (a
    // taller or wider screen adds room beyond it) instead of blending width and height.
    enum class ScreenMatch { WidthOrHeight, Expand };
    ScreenMatch GetScreenMatch() const { return _screenMatch; }
    void SetScreenMatch(ScreenMatch match) { _screenMatch = match; }

    // Pixels per canvas unit for a screen of this size.
    float ComputeScaleFactor(int screenWidth, int screenHeight) const;
    // The factor used by the last layout.
    float ScaleFactor() const { return _scaleFactor; }

    // A canvas whose parent is not a UI element.
    bool IsRootCanvas() const;
    // The nearest canvas at or above `object`, or null.
    static Canvas* Of(const GameObject* object);

    RectTransform* GetRectTransform() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiSystem;
    int _sortingOrder = 0;
    bool _overrideSorting = false;
    ScaleMode _scaleMode = ScaleMode::ConstantPixelSize;
    float _constantScale = 1.0f;
    glm::vec2 _referenceResolution{1080, 1920};
    float _match = 0.0f;
    ScreenMatch _screenMatch = ScreenMatch::WidthOrHeight;
    float _scaleFactor = 1.0f;
    std::uint64_t _registration = 0;
};

// Fades and gates a whole subtree: alpha multiplies every graphic below, `Interactable` false
// makes every control below non-interactable, `BlocksRaycasts` false lets pointers pass through.
class CanvasGroup : public Component {
public:
    float Alpha() const { return _alpha; }
    void SetAlpha(float alpha) { _alpha = alpha; }
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool value) { _interactable = value; }
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool value) { _blocksRaycasts = value; }
    bool IgnoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool value) { _ignoreParentGroups = value; }

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

// Clips the drawing and the pointer hits of every element below it to its own rectangle (the
// screen-aligned bounds of its corners). Masks nest: a child mask clips to the overlap.
class RectMask : public Component {};

}  // namespace engine::ui
