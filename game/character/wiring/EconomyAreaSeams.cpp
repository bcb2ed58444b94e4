/*
 * Gives each economy area a companion component that presents it to the character side as a seam.
 * The For functions find or create that companion on the area's own object, and its getters then
 * ask the area, falling back to the base seam's answer when the area reference is empty. The
 * exchange seam also passes on the area's completion event, so it has a subscription to undo on
 * destruction.
 */
#include "game/character/wiring/EconomyAreaSeams.h"

#include "engine/core/GameObject.h"

namespace Game::Scripts::Character {

EconomyExchangeAreaSeam* EconomyExchangeAreaSeam::For(Economy::ExchangeAreaBehaviour& area) {
    auto* seam = area.GetGameObject()->GetComponent<EconomyExchangeAreaSeam>();
    if (!seam) {
        seam = area.GetGameObject()->AddComponent<EconomyExchangeAreaSeam>();
        // Binding happens only on creation. Doing it on every call would add another handler each
        // time, and one finished exchange would then be raised several times.
        seam->Bind(area);
    }
    return seam;
}

void EconomyExchangeAreaSeam::Bind(Economy::ExchangeAreaBehaviour& area) {
    _area = &area;
    // The handler holds a checked reference instead of a bare pointer, so a completion that
    // arrives after the seam is gone is ignored.
    engine::Ref<EconomyExchangeAreaSeam> self(this);
    _completedToken = area.ExchangeCompleted.Add([self] {
        if (EconomyExchangeAreaSeam* seam = self.Get())
            seam->ExchangeCompleted.Raise();
    });
}

void EconomyExchangeAreaSeam::OnDestroy() {
    // The area may be gone before its seam, in which case there is nothing left to unsubscribe
    // from.
    if (Economy::ExchangeAreaBehaviour* area = _area.Get())
        area->ExchangeCompleted.Remove(_completedToken);
}

engine::Transform* EconomyExchangeAreaSeam::NavigationTarget() const {
    return _area ? _area->NavigationTarget() : AreaSeam::NavigationTarget();
}
engine::Transform* EconomyExchangeAreaSeam::EnterPoint() const {
    return _area ? _area->EnterPoint() : AreaSeam::EnterPoint();
}

EconomyUpgradeAreaSeam* EconomyUpgradeAreaSeam::For(Economy::UpgradeAreaBehaviour& area) {
    auto* seam = area.GetGameObject()->GetComponent<EconomyUpgradeAreaSeam>();
    if (!seam) {
        seam = area.GetGameObject()->AddComponent<EconomyUpgradeAreaSeam>();
        // This seam relays no event, so storing the area is all the binding it needs. Until this
        // line runs, the getters give the base answers.
        seam->_area = &area;
    }
    return seam;
}

engine::Transform* EconomyUpgradeAreaSeam::NavigationTarget() const {
    return _area ? _area->NavigationTarget() : AreaSeam::NavigationTarget();
}
engine::Transform* EconomyUpgradeAreaSeam::EnterPoint() const {
    return _area ? _area->EnterPoint() : AreaSeam::EnterPoint();
}
engine::ParticleSystem* EconomyUpgradeAreaSeam::UpgradeParticle() const {
    return _area ? _area->UpgradeParticle() : UpgradeAreaSeam::UpgradeParticle();
}

// Entry into the area isn't relayed here; CharacterWiring subscribes to that class-level event
// itself. This seam serves only the two positions.
EconomyNextLevelAreaSeam* EconomyNextLevelAreaSeam::For(Economy::NextLevelAreaBehaviour& area) {
    auto* seam = area.GetGameObject()->GetComponent<EconomyNextLevelAreaSeam>();
    if (!seam) {
        seam = area.GetGameObject()->AddComponent<EconomyNextLevelAreaSeam>();
        seam->_area = &area;
    }
    return seam;
}

engine::Transform* EconomyNextLevelAreaSeam::NavigationTarget() const {
    return _area ? _area->NavigationTarget() : AreaSeam::NavigationTarget();
}
engine::Transform* EconomyNextLevelAreaSeam::EnterPoint() const {
    return _area ? _area->EnterPoint() : AreaSeam::EnterPoint();
}

}  // namespace Game::Scripts::Character
