#pragma once
// Whether the device can reach a network right now, and through what kind of link: the operating
// system's own report, without probing any server. On Linux it is read from the kernel's routing
// table and interface list: a usable default route over an interface that is up means the device is
// reachable; the interface's kind (a mobile-broadband modem or a point-to-point link versus
// Ethernet/Wi-Fi) tells carrier data from a local-area network.
//
// A process-wide override forces the answer, so tests and the game (offline play, debugging) can
// pin the state regardless of the machine they run on.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

const char* NetworkReachabilityName(NetworkReachability reachability);

// Where the system's network state is read from; tests point these at a prepared folder tree.
struct ReachabilitySources {
    std::filesystem::path procNet = "/proc/net";           // route, ipv6_route
    std::filesystem::path sysClassNet = "/sys/class/net";  // <interface>/flags, operstate, type, uevent
};

class Reachability {
public:
    // The override when one is set, else the system's current state.
    static NetworkReachability Current();

    // The system's current state, ignoring any override (the platform backend's answer: the
    // kernel's tables on desktop, the browser's online state on the web).
    static NetworkReachability ReadFromSystem();
    static NetworkReachability ReadFromSystem(const ReachabilitySources& sources);

    // Forces Current() to answer `reachability` until cleared; std::nullopt clears it.
    static void SetOverride(std::optional<NetworkReachability> reachability);
    static void ClearOverride() { SetOverride(std::nullopt); }
    static std::optional<NetworkReachability> Override();

    // The interface carrying the default route the kernel would use, or empty when there is none.
    static std::string DefaultRouteInterface(const ReachabilitySources& sources);
    // How an interface that is up reaches the network, from its name and the kernel's description.
    static NetworkReachability ClassifyInterface(std::string_view name, const ReachabilitySources& sources);
};

#ifdef __ANDROID__
// Filled by the Android port: the connectivity manager's report for the active network.
NetworkReachability AndroidNetworkReachability();
#endif

}  // namespace engine
