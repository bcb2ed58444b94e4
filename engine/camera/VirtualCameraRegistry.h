#pragma once
// The world's active virtual cameras in the order they were activated, for the brain to choose
// from. One per World (World::Service).

#include <cstdint>
#include <vector>

#include "engine/core/World.h"

namespace engine {

class VirtualCamera;

class VirtualCameraRegistry : public WorldService {
public:
    // Stamps the camera with a new activation order.
    void Activate(VirtualCamera& camera, std::uint64_t& order);
    void Deactivate(VirtualCamera& camera);

    const std::vector<VirtualCamera*>& ActiveCameras() const { return _active; }
    // Highest priority wins; among equal priorities the latest activation.
    VirtualCamera* Live() const;
    // Grows on every activation or deactivation, so watchers can tell that something changed.
    std::uint64_t Version() const { return _version; }

private:
    std::vector<VirtualCamera*> _active;
    std::uint64_t _nextOrder = 1;
    std::uint64_t _version = 0;
};

}  // namespace engine
