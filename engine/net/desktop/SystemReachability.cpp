// Desktop backend: the network state from the kernel's routing table and interface list.

#include "engine/net/Reachability.h"

namespace engine {

NetworkReachability Reachability::ReadFromSystem() {
    return ReadFromSystem(ReachabilitySources{});
}

}  // namespace engine
