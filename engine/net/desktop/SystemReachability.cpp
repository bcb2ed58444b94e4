// Desktop backend: the network state from the kernel's routing table and interface list.

#include "engine/net/Reachability.h"

namespace engine {

NetworkReachability Reachability::ReadFromSystem() {
    // Made once: the paths' parts are allocated when a path is made, and this is read every second.
    static const ReachabilitySources system;
    return ReadFromSystem(system);
}

}  // namespace engine
