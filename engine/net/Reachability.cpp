#include "engine/net/Reachability.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <limits>
#include <utility>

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

// The tables are read once a second by the connectivity watcher, on the main thread, so the reading
// allocates nothing: paths are built, files read and lines split in fixed buffers.
constexpr std::size_t MaxLine = 512;  // longer lines are not table rows; they are skipped
constexpr std::size_t MaxFields = 16;
using PathBuffer = std::array<char, 4096>;

// "<folder>/<name>[/<leaf>]" into `out`; false when it does not fit.
bool JoinPath(const std::filesystem::path& folder, std::string_view name, std::string_view leaf,
              PathBuffer& out) {
    const std::string& base = folder.native();
    const std::size_t size = base.size() + 1 + name.size() + (leaf.empty() ? 0 : 1 + leaf.size());
    if (size + 1 > out.size())
        return false;
    char* at = std::copy(base.begin(), base.end(), out.data());
    *at++ = '/';
    at = std::copy(name.begin(), name.end(), at);
    if (!leaf.empty()) {
        *at++ = '/';
        at = std::copy(leaf.begin(), leaf.end(), at);
    }
    *at = '\0';
    return true;
}

// Calls `onLine` with every line of `file` (without its line end); false when it cannot be opened.
template <typename OnLine>
bool ForEachLine(const char* file, OnLine&& onLine) {
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char chunk[4096];
    char line[MaxLine];
    std::size_t length = 0;
    bool overlong = false;
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            const char c = chunk[i];
            if (c == '\n') {
                if (!overlong)
                    onLine(std::string_view(line, length));
                length = 0;
                overlong = false;
            } else if (length < sizeof line) {
                line[length++] = c;
            } else {
                overlong = true;
            }
        }
    }
    if (length > 0 && !overlong)
        onLine(std::string_view(line, length));
    ::close(fd);
    return true;
}

// The whitespace-separated fields of a line (at most MaxFields).
struct Fields {
    std::array<std::string_view, MaxFields> items;
    std::size_t size = 0;

    explicit Fields(std::string_view line) {
        std::size_t at = 0;
        while (size < MaxFields) {
            at = line.find_first_not_of(" \t\r\v\f", at);
            if (at == std::string_view::npos)
                break;
            const std::size_t end = std::min(line.find_first_of(" \t\r\v\f", at), line.size());
            items[size++] = line.substr(at, end - at);
            at = end;
        }
    }
    std::string_view operator[](std::size_t i) const { return items[i]; }
};

std::optional<std::uint32_t> ParseHex(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The first line of a small file, without its line end and trailing spaces, in `buffer`.
std::optional<std::string_view> ReadFirstLine(const char* file, std::array<char, 256>& buffer) {
    std::optional<std::string_view> first;
    const bool opened = ForEachLine(file, [&](std::string_view line) {
        if (first)
            return;
        const std::size_t size = std::min(line.size(), buffer.size());
        std::copy_n(line.data(), size, buffer.data());
        first = std::string_view(buffer.data(), size);
    });
    if (!opened)
        return std::nullopt;
    if (!first)
        return std::string_view();
    while (!first->empty() && (first->back() == '\r' || first->back() == ' '))
        first->remove_suffix(1);
    return first;
}

std::optional<std::string_view> ReadInterfaceLine(const ReachabilitySources& sources, std::string_view name,
                                                  std::string_view leaf, std::array<char, 256>& buffer) {
    PathBuffer path;
    if (!JoinPath(sources.sysClassNet, name, leaf, path))
        return std::nullopt;
    return ReadFirstLine(path.data(), buffer);
}

bool Exists(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0;
}

// Kernel interface names are short and never contain a separator; anything else is not looked up.
bool PlainInterfaceName(std::string_view name) {
    return !name.empty() && name.size() < 64 && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool InterfaceIsUp(std::string_view name, const ReachabilitySources& sources) {
    if (!PlainInterfaceName(name) || name == "lo")
        return false;
    if (!Exists(sources.sysClassNet.c_str()))
        return true;  // no interface view at all: the kernel's route is the best evidence there is
    PathBuffer folder;
    if (!JoinPath(sources.sysClassNet, name, {}, folder) || !Exists(folder.data()))
        return false;  // the interface has gone
    std::array<char, 256> buffer;
    if (const auto flags = ReadInterfaceLine(sources, name, "flags", buffer)) {
        const auto value = ParseHex(*flags);
        if (!value || (*value & InterfaceUp) == 0 || (*value & InterfaceLoopback) != 0)
            return false;
    }
    if (const auto state = ReadInterfaceLine(sources, name, "operstate", buffer)) {
        // "unknown" is what drivers without carrier detection report while working.
        if (*state == "down" || *state == "lowerlayerdown" || *state == "notpresent" || *state == "dormant")
            return false;
    }
    return true;
}

struct RouteCandidate {
    std::string interfaceName;  // kernel names fit the string's own storage
    std::uint32_t metric = std::numeric_limits<std::uint32_t>::max();
};

// IPv4 table: Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT.
std::optional<RouteCandidate> BestIpv4Default(const ReachabilitySources& sources) {
    PathBuffer path;
    if (!JoinPath(sources.procNet, "route", {}, path))
        return std::nullopt;
    std::optional<RouteCandidate> best;
    bool header = true;
    ForEachLine(path.data(), [&](std::string_view line) {
        if (std::exchange(header, false))
            return;
        const Fields fields(line);
        if (fields.size < 8)
            return;
        const auto destination = ParseHex(fields[1]);
        const auto flags = ParseHex(fields[3]);
        const auto mask = ParseHex(fields[7]);
        std::uint32_t metric = 0;
        const std::string_view metricText = fields[6];
        const auto [end, error] =
            std::from_chars(metricText.data(), metricText.data() + metricText.size(), metric);
        if (!destination || !flags || !mask || error != std::errc() ||
            end != metricText.data() + metricText.size())
            return;
        if (*destination != 0 || *mask != 0 || (*flags & RouteUp) == 0 || (*flags & RouteReject) != 0)
            return;
        if (!InterfaceIsUp(fields[0], sources))
            return;
        if (!best || metric < best->metric)
            best = RouteCandidate{std::string(fields[0]), metric};
    });
    return best;
}

// IPv6 table: destination, prefix length, source, source prefix length, next hop, metric, reference
// count, use, flags, interface.
std::optional<RouteCandidate> BestIpv6Default(const ReachabilitySources& sources) {
    PathBuffer path;
    if (!JoinPath(sources.procNet, "ipv6_route", {}, path))
        return std::nullopt;
    std::optional<RouteCandidate> best;
    ForEachLine(path.data(), [&](std::string_view line) {
        const Fields fields(line);
        if (fields.size < 10)
            return;
        if (fields[0].size() != 32 || fields[0].find_first_not_of('0') != std::string_view::npos ||
            fields[1] != "00")
            return;
        const auto metric = ParseHex(fields[5]);
        const auto flags = ParseHex(fields[8]);
        if (!metric || !flags || (*flags & RouteUp) == 0 || (*flags & RouteReject) != 0)
            return;
        if (!InterfaceIsUp(fields[9], sources))
            return;
        if (!best || *metric < best->metric)
            best = RouteCandidate{std::string(fields[9]), *metric};
    });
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
        PathBuffer uevent;
        bool wwan = false;
        if (JoinPath(sources.sysClassNet, name, "uevent", uevent))
            ForEachLine(uevent.data(), [&](std::string_view line) { wwan = wwan || line == "DEVTYPE=wwan"; });
        if (wwan)
            return NetworkReachability::ReachableViaCarrierDataNetwork;
        std::array<char, 256> buffer;
        if (const auto type = ReadInterfaceLine(sources, name, "type", buffer)) {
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
