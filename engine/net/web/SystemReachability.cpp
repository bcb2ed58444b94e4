// Browser backend: the network state is the browser's online flag. A browser tells no link kind
// apart, so an online page counts as reachable over a local-area network.

#include <emscripten/emscripten.h>

#include "engine/net/Reachability.h"

namespace {

EM_JS(int, BrowserIsOnline, (), { return navigator.onLine ? 1 : 0; });

}  // namespace

namespace engine {

NetworkReachability Reachability::ReadFromSystem() {
    return BrowserIsOnline() ? NetworkReachability::ReachableViaLocalAreaNetwork
                             : NetworkReachability::NotReachable;
}

}  // namespace engine
