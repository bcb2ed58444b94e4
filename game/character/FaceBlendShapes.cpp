/*
 * Shows five percentage weights as scales on the parts of the face. Awake records the scale each
 * part was built with, and Apply multiplies those recorded scales, not the current ones, so
 * repeated changes don't build up. A weight set before Awake is stored and shown once Awake runs.
 */
#include "game/character/FaceBlendShapes.h"

#include <algorithm>

namespace Game::Scripts::Character {

// The order fixes the indices that Apply and HeadBehaviour use.
FaceBlendShapes::FaceBlendShapes()
    : _weights(std::vector<std::string>{"MouthHeight", "MouthWidth", "MouthClose", "Eyelids", "Cheeks"}) {}

void FaceBlendShapes::Awake() {
    if (engine::Transform* m = mouth.Get())
        _mouthScale = m->LocalScale();
    // A missing part still gets an entry, which keeps scales and parts matched by index.
    for (auto& lid : eyelids)
        _eyelidScales.push_back(lid ? lid->LocalScale() : glm::vec3(1));
    for (auto& cheek : cheeks)
        _cheekScales.push_back(cheek ? cheek->LocalScale() : glm::vec3(1));
    _captured = true;
    Apply();
}

void FaceBlendShapes::SetBlendShapeWeight(int index, float weight) {
    _weights.SetBlendShapeWeight(index, weight);
    Apply();
}

engine::Material* FaceBlendShapes::FirstMaterial() const {
    engine::MeshRenderer* renderer = skin.Get();
    return renderer ? &renderer->GetMaterial() : nullptr;
}

void FaceBlendShapes::Apply() {
    // Before Awake the scale lists are empty and can't be indexed.
    if (!_captured)
        return;
    const float height = _weights.GetBlendShapeWeight(0) / 100.0f;
    const float width = _weights.GetBlendShapeWeight(1) / 100.0f;
    const float closed = std::clamp(_weights.GetBlendShapeWeight(2) / 100.0f, 0.0f, 1.0f);
    const float lids = std::clamp(_weights.GetBlendShapeWeight(3) / 100.0f, 0.0f, 1.0f);
    const float puff = std::max(_weights.GetBlendShapeWeight(4) / 100.0f, 0.0f);
    if (engine::Transform* m = mouth.Get()) {
        // A shut mouth is a thin line; the height shape opens it, pressed lips squeeze it shut.
        const float open = std::max(0.05f, (0.05f + std::max(height, 0.0f)) * (1.0f - 0.9f * closed));
        // Height 100 gives a factor of 1.05, and closing fully cuts that to 0.105.
        m->SetLocalScale({_mouthScale.x * (1.0f + 0.5f * width), _mouthScale.y * open, _mouthScale.z});
    }
    for (std::size_t i = 0; i < eyelids.size(); ++i)
        if (engine::Transform* lid = eyelids[i].Get())
            lid->SetLocalScale({_eyelidScales[i].x, _eyelidScales[i].y * (0.05f + lids), _eyelidScales[i].z});
    // The cheeks go from 0.3 of their built size at weight 0 to 1.2 at 100.
    for (std::size_t i = 0; i < cheeks.size(); ++i)
        if (engine::Transform* cheek = cheeks[i].Get())
            cheek->SetLocalScale(_cheekScales[i] * (0.3f + 0.9f * puff));
}

}  // namespace Game::Scripts::Character
