#pragma once
// The one place that resets class-level state: what a class keeps for the whole process rather
// than in a world (the class-level events, flags and handlers the game and its libraries name).
// Each class that keeps some registers its reset once, from its own source file, and ResetAll()
// runs every registered reset, so a run or a test starts from the state the process started in
// without a hand-kept list of classes. What belongs to one run goes on the world instead
// (World::Service), and is dropped with it.

#include <cstddef>

namespace engine {

class ClassState {
public:
    using Reset = void (*)();

    // Made at static initialisation in a class's source file:
    //     const engine::ClassState::Registration registration{&MyClass::ResetClassState};
    struct Registration {
        explicit Registration(Reset reset) { Register(reset); }
    };

    static void Register(Reset reset);
    // Runs every registered reset once, in the order they were registered. The resets do not
    // depend on each other's order.
    static void ResetAll();
    static std::size_t Count();
};

}  // namespace engine
