#include "engine/net/Reachability.h"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

namespace engine {

namespace {

// Kernel constants (linux/route.h, linux/if.h, linux/if_arp.h), spelled out so the reader does not
// depend on which system headers are present.
constexpr std::uint32_t RouteUp = 0x0001;
constexpr std::uint32_t RouteReject = 0x0200;
constexpr std::uint32_t InterfaceUp = 0x1;
constexpr std::uint32_t InterfaceLoopback = 0x8;
constexpr int LinkTypePointToPoint = 512;  // ARPHRD_PPP
constexpr int LinkTypeRawIp = 519;         // ARPHRD_RAWIP, used by mobile-broadband modems

constexpr int NoOverride = -1;
std::atomic<int> overrideValue{NoOverride};

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (in >> field)
        fields.push_back(field);
    return fields;
}

std::optional<std::uint32_t> ParseHex(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::string> ReadFirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// Kernel interface names are short and never contain a separator; anything else is not looked up.
bool PlainInterfaceName(std::string_view name) {
    return !name.empty() && name.size() < 64 && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool InterfaceIsUp(const std::string& name, const ReachabilitySources& sources) {
    if (!PlainInterfaceName(name) || name == "lo")
        return false;
    std::error_code error;
    if (!std::filesystem::exists(sources.sysClassNet, error))
        return true;  // no interface view at all: the kernel's route is the best evidence there is
    const auto folder = sources.sysClassNet / name;
    if (!std::filesystem::exists(folder, error))
        return false;  // the interface has gone
    if (const auto flags = ReadFirstLine(folder / "flags")) {
        const auto value = ParseHex(*flags);
        if (!value || (*value & InterfaceUp) == 0 || (*value & InterfaceLoopback) != 0)
            return false;
    }
    if (const auto state = ReadFirstLine(folder / "operstate")) {
        // "unknown" is what drivers without carrier detection report while working.
        if (*state == "down" || *state == "lowerlayerdown" || *state == "notpresent" || *state == "dormant")
            return false;
    }
    return true;
}

struct RouteCandidate {
    std::string interfaceName;
    std::uint32_t metric = std::numeric_limits<std::uint32_t>::max();
};

// IPv4 table: Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT.
std::optional<RouteCandidate> BestIpv4Default(const ReachabilitySources& sources) {
    std::ifstream in(sources.procNet / "route");
    if (!in)
        return std::nullopt;
    std::optional<RouteCandidate> best;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        const auto fields = Fields(line);
        if (fields.size() < 8)
            continue;
        const auto destination = ParseHex(fields[1]);
        const auto flags = ParseHex(fields[3]);
        const auto mask = ParseHex(fields[7]);
        std::uint32_t metric = 0;
        const auto [end, error] =
            std::from_chars(fields[6].data(), fields[6].data() + fields[6].size(), metric);
        if (!destination || !flags || !mask || error != std::errc() ||
            end != fields[6].data() + fields[6].size())
            continue;
        if (*destination != 0 || *mask != 0 || (*flags & RouteUp) == 0 || (*flags & RouteReject) != 0)
            continue;
        if (!InterfaceIsUp(fields[0], sources))
            continue;
        if (!best || metric < best->metric)
            best = RouteCandidate{fields[0], metric};
    }
    return best;
}

// IPv6 table: destination, prefix length, source, source prefix length, next hop, metric, reference
// count, use, flags, interface.
std::optional<RouteCandidate> BestIpv6Default(const ReachabilitySources& sources) {
    std::ifstream in(sources.procNet / "ipv6_route");
    if (!in)
        return std::nullopt;
    std::optional<RouteCandidate> best;
    std::string line;
    while (std::getline(in, line)) {
        const auto fields = Fields(line);
        if (fields.size() < 10)
            continue;
        if (fields[0] != std::string(32, '0') || fields[1] != "00")
            continue;
        const auto metric = ParseHex(fields[5]);
        const auto flags = ParseHex(fields[8]);
        if (!metric || !flags || (*flags & RouteUp) == 0 || (*flags & RouteReject) != 0)
            continue;
        if (!InterfaceIsUp(fields[9], sources))
            continue;
        if (!best || *metric < best->metric)
            best = RouteCandidate{fields[9], *metric};
    }
    return best;
}

}  // namespace

const char* NetworkReachabilityName(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::NotReachable:
            return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork:
            return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork:
            return "ReachableViaLocalAreaNetwork";
    }
    return "NotReachable";
}

NetworkReachability Reachability::Current() {
    if (const auto forced = Override())
        return *forced;
#ifdef __ANDROID__
    return AndroidNetworkReachability();
#else
    return ReadFromSystem();
#endif
}

NetworkReachability Reachability::ReadFromSystem(const ReachabilitySources& sources) {
    const std::string name = DefaultRouteInterface(sources);
    if (name.empty())
        return NetworkReachability::NotReachable;
    return ClassifyInterface(name, sources);
}

void Reachability::SetOverride(std::optional<NetworkReachability> reachability) {
    overrideValue.store(reachability ? static_cast<int>(*reachability) : NoOverride);
}

std::optional<NetworkReachability> Reachability::Override() {
    const int value = overrideValue.load();
    if (value == NoOverride)
        return std::nullopt;
    return static_cast<NetworkReachability>(value);
}

std::string Reachability::DefaultRouteInterface(const ReachabilitySources& sources) {
    // IPv4 first: it is what most services are reached over; an IPv6-only network still counts.
    if (auto route = BestIpv4Default(sources))
        return route->interfaceName;
    if (auto route = BestIpv6Default(sources))
        return route->interfaceName;
    return {};
}

NetworkReachability Reachability::ClassifyInterface(std::string_view name,
                                                    const ReachabilitySources& sources) {
    // Names the modem drivers of desktops and phones give their links.
    for (std::string_view prefix : {"wwan", "rmnet", "ccmni"})
        if (name.starts_with(prefix))
            return NetworkReachability::ReachableViaCarrierDataNetwork;
    if (PlainInterfaceName(name)) {
        const auto folder = sources.sysClassNet / std::string(name);
        std::ifstream uevent(folder / "uevent");
        std::string line;
        while (std::getline(uevent, line))
            if (line == "DEVTYPE=wwan")
                return NetworkReachability::ReachableViaCarrierDataNetwork;
        if (const auto type = ReadFirstLine(folder / "type")) {
            int value = 0;
            const auto [end, error] = std::from_chars(type->data(), type->data() + type->size(), value);
            if (error == std::errc() && end == type->data() + type->size() &&
                (value == LinkTypePointToPoint || value == LinkTypeRawIp))
                return NetworkReachability::ReachableViaCarrierDataNetwork;
        }
    }
    return NetworkReachability::ReachableViaLocalAreaNetwork;
}

}  // namespace engine
