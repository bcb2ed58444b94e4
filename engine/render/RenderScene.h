#pragma once
// Everything there is to draw in one world: the live renderers, cameras, lights, particle systems
// and trails (each registers itself while enabled), the UI draw lists handed in for this frame,
// and the statistics of the last rendered frame. It needs no GL, so headless runs and tests use it
// as they are.

#include <algorithm>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

class MeshRenderer;
class Camera;
class Light;
class ParticleSystem;
class TrailRenderer;
class TextLabel;

struct RenderStats {
    int drawCalls = 0;    // GL draw calls issued for the frame
    int batches = 0;      // instanced batches among them
    int mergedDraws = 0;  // draws of meshes merged on the CPU among them
    int instances = 0;    // meshes drawn (each instance counts)
    int triangles = 0;
    int particles = 0;
    int uiCommands = 0;          // UI draw commands drawn
    int uiDraws = 0;             // draw calls they took
    double cpuMilliseconds = 0;  // time spent preparing and issuing the frame
};

class RenderScene : public WorldService, public LoopSystem {
public:
    static RenderScene& Of(World& world) { return world.Service<RenderScene>(); }

    template <typename T>
    static void AddTo(std::vector<T*>& list, T* item) {
        if (std::find(list.begin(), list.end(), item) == list.end())
            list.push_back(item);
    }
    template <typename T>
    static void RemoveFrom(std::vector<T*>& list, T* item) {
        std::erase(list, item);
    }

    std::vector<MeshRenderer*>& Renderers() { return _renderers; }
    std::vector<Camera*>& Cameras() { return _cameras; }
    std::vector<Light*>& Lights() { return _lights; }
    std::vector<ParticleSystem*>& ParticleSystems() { return _particles; }
    std::vector<TrailRenderer*>& Trails() { return _trails; }
    std::vector<TextLabel*>& Labels() { return _labels; }

    // The enabled camera tagged "MainCamera", else the first enabled camera; null when none.
    Camera* MainCamera() const;
    // The first enabled directional light, or null.
    Light* MainLight() const;

    // Hands a UI draw list to the renderer for this frame; it is drawn over the 3D scene in
    // submission order. The list must stay valid until the frame's render phase (submit during
    // Update/LateUpdate, or in OnRender with an Order below the renderer's). Forgotten at frame end.
    void SubmitUi(const ui::UiDrawList* list) {
        if (list)
            _ui.push_back(list);
    }
    const std::vector<const ui::UiDrawList*>& UiLists() const { return _ui; }
    // Whether anything draws the UI (a renderer registers itself): without one the UI's draw
    // list is not built at all, so a headless run spends nothing on it.
    bool UiDrawn() const { return _uiConsumers > 0; }
    void AddUiConsumer() { ++_uiConsumers; }
    void RemoveUiConsumer() { _uiConsumers = std::max(0, _uiConsumers - 1); }

    const RenderStats& LastFrameStats() const { return _stats; }
    void SetLastFrameStats(const RenderStats& stats) { _stats = stats; }
    // How many frames have been rendered (0 in headless runs).
    long long RenderedFrames() const { return _renderedFrames; }
    void CountRenderedFrame() { ++_renderedFrames; }

    int Order() const override { return 2000; }
    void OnFrameEnd(World&) override { _ui.clear(); }

private:
    std::vector<MeshRenderer*> _renderers;
    std::vector<Camera*> _cameras;
    std::vector<Light*> _lights;
    std::vector<ParticleSystem*> _particles;
    std::vector<TrailRenderer*> _trails;
    std::vector<TextLabel*> _labels;
    std::vector<const ui::UiDrawList*> _ui;
    RenderStats _stats;
    long long _renderedFrames = 0;
    int _uiConsumers = 0;
};

}  // namespace engine
