/*
 * Checks how Reachability turns Linux routing tables and interface files into an answer, without
 * depending on the machine's own network. FakeSystem writes both kinds of file into a temporary
 * folder, and its Sources() points ReadFromSystem and DefaultRouteInterface there. The V4 and V6
 * helpers build single table lines, which the case table combines with interface descriptions and
 * an expected result. The override test instead uses state shared by the whole process and has to
 * clear it at the end.
 */
#include "engine/net/Reachability.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using engine::NetworkReachability;
using engine::Reachability;
using engine::ReachabilitySources;

// The IPv4 table starts with this line, which the reader must not take for a route; the IPv6 table
// has no such line.
constexpr const char* Ipv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// The defaults describe an Ethernet interface that is up: bit 0 of the flags is IFF_UP, so 0x1003
// is up and 0x1002 is down, and type 1 is Ethernet.
struct Interface {
    // Not explicit, because the case table builds interfaces from brace lists such as {"eth0"}. In
    // the initializers the name inside the parentheses is the parameter, not the member.
    Interface(std::string name, std::string flags = "0x1003", std::string operstate = "up", int type = 1,
              std::string devtype = {})
        : name(std::move(name)),
          flags(std::move(flags)),
          operstate(std::move(operstate)),
          type(type),
          devtype(std::move(devtype)) {}
    std::string name;
    std::string flags;
    std::string operstate;
    int type;
    std::string devtype;  // uevent DEVTYPE, empty for none
};

// A fake /proc/net and /sys/class/net in a temporary folder.
class FakeSystem {
public:
    FakeSystem() {
        // mkdtemp replaces the six X characters in place, so it needs a writable string and the
        // result is read back from the same one.
        std::string pattern = (std::filesystem::temp_directory_path() / "nomfare-reach-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            _root = pattern;
        // Only the folders are made here. Until a route method is called there is no table file at
        // all, a state that one test relies on.
        std::filesystem::create_directories(Sources().procNet);
        std::filesystem::create_directories(Sources().sysClassNet);
    }
    ~FakeSystem() {
        // The overload with an error code reports failure through it, so a failed removal does not
        // throw out of the destructor.
        std::error_code error;
        std::filesystem::remove_all(_root, error);
    }
    ReachabilitySources Sources() const { return {_root / "proc-net", _root / "sys-class-net"}; }

    // Writes one file per attribute, each ending in a newline as in sysfs, so the reader has to
    // cope with the trailing newline.
    void Add(const Interface& i) {
        const auto folder = Sources().sysClassNet / i.name;
        std::filesystem::create_directories(folder);
        Write(folder / "flags", i.flags + "\n");
        Write(folder / "operstate", i.operstate + "\n");
        Write(folder / "type", std::to_string(i.type) + "\n");
        std::string uevent = "INTERFACE=" + i.name + "\nIFINDEX=3\n";
        // The DEVTYPE line is left out entirely when there is none; an empty value would be a
        // different input.
        if (!i.devtype.empty())
            uevent += "DEVTYPE=" + i.devtype + "\n";
        Write(folder / "uevent", uevent);
    }
    // Replaces the whole table. With no lines the file still holds the header, which is a table
    // without routes and not a missing one.
    void Ipv4Routes(const std::vector<std::string>& lines) {
        std::string text = Ipv4Header;
        for (const auto& line : lines)
            text += line + "\n";
        Write(Sources().procNet / "route", text);
    }
    void Ipv6Routes(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& line : lines)
            text += line + "\n";
        Write(Sources().procNet / "ipv6_route", text);
    }

private:
    static void Write(const std::filesystem::path& file, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text is on file
        // before the code under test opens it.
        std::ofstream(file) << text;
    }
    std::filesystem::path _root;
};

// A zero destination with a zero mask makes this the default route. Addresses are hex in
// little-endian order, so 0102A8C0 is 192.168.2.1. Flags 0003 mean up (1) plus gateway (2), and
// the metric is decimal.
std::string V4Default(const std::string& iface, int metric = 0, const std::string& flags = "0003") {
    return iface + "\t00000000\t0102A8C0\t" + flags + "\t0\t0\t" + std::to_string(metric) +
           "\t00000000\t0\t0\t0";
}
std::string V4Subnet(const std::string& iface) {
    return iface + "\t0002A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0";
}
// In this table the metric is hex, so 00000400 is 1024, and prefix length 00 marks the default
// route. The flags come before the metric in the parameters, the reverse of V4Default.
std::string V6Default(const std::string& iface, const std::string& flags = "00000003",
                      const std::string& metric = "00000400") {
    return std::string(32, '0') + " 00 " + std::string(32, '0') + " 00 fd000000000000000000000000000001 " +
           metric + " 00000002 00000000 " + flags + "     " + iface;
}

// Neither route file is written here, so missing tables must read as no route and not as an error.
TEST(Reachability, NoRoutingTableMeansNotReachable) {
    FakeSystem system;
    EXPECT_EQ(Reachability::ReadFromSystem(system.Sources()), NetworkReachability::NotReachable);
}

TEST(Reachability, DefaultRouteAndInterfaceStateDecide) {
    struct Case {
        // Printed when a case fails, since the loop would otherwise not tell which row it was.
        const char* what;
        std::vector<Interface> interfaces;
        std::vector<std::string> v4;
        std::vector<std::string> v6;
        NetworkReachability expected;
    };
    // A route counts only if it is up, does not reject and leaves through a usable interface.
    // Flags 0002 lack the up bit and 0201 adds the reject bit 0200, so both are passed over. An
    // operstate of "unknown" still counts as usable, while "down" does not. In both metric rows
    // the winner is listed second, for example 600 before 100, so taking the first line would
    // fail. An IPv4 default over a down interface must not hide a working IPv6 one.
    const std::vector<Case> cases = {
        {"ethernet default route",
         {{"eth0"}},
         {V4Default("eth0"), V4Subnet("eth0")},
         {},
         NetworkReachability::ReachableViaLocalAreaNetwork},
        {"only a subnet route", {{"eth0"}}, {V4Subnet("eth0")}, {}, NetworkReachability::NotReachable},
        {"interface administratively down",
         {{"wlan0", "0x1002"}},
         {V4Default("wlan0")},
         {},
         NetworkReachability::NotReachable},
        {"link down",
         {{"wlan0", "0x1003", "down"}},
         {V4Default("wlan0")},
         {},
         NetworkReachability::NotReachable},
        {"driver without carrier report",
         {{"tun0", "0x1091", "unknown", 65534}},
         {V4Default("tun0")},
         {},
         NetworkReachability::ReachableViaLocalAreaNetwork},
        {"interface gone", {}, {V4Default("eth0")}, {}, NetworkReachability::NotReachable},
        {"route not up", {{"eth0"}}, {V4Default("eth0", 0, "0002")}, {}, NetworkReachability::NotReachable},
        {"rejecting default route",
         {{"eth0"}},
         {V4Default("eth0", 0, "0201")},
         {},
         NetworkReachability::NotReachable},
        {"mobile modem by name",
         {{"wwan0"}},
         {V4Default("wwan0")},
         {},
         NetworkReachability::ReachableViaCarrierDataNetwork},
        {"mobile modem by device type",
         {{"usb0", "0x1003", "up", 1, "wwan"}},
         {V4Default("usb0")},
         {},
         NetworkReachability::ReachableViaCarrierDataNetwork},
        {"point-to-point link",
         {{"ppp0", "0x10d1", "unknown", 512}},
         {V4Default("ppp0")},
         {},
         NetworkReachability::ReachableViaCarrierDataNetwork},
        {"lowest metric wins: modem",
         {{"eth0"}, {"wwan0"}},
         {V4Default("eth0", 600), V4Default("wwan0", 100)},
         {},
         NetworkReachability::ReachableViaCarrierDataNetwork},
        {"lowest metric wins: ethernet",
         {{"eth0"}, {"wwan0"}},
         {V4Default("wwan0", 700), V4Default("eth0", 100)},
         {},
         NetworkReachability::ReachableViaLocalAreaNetwork},
        {"IPv6-only network",
         {{"eth0"}},
         {},
         {V6Default("eth0")},
         NetworkReachability::ReachableViaLocalAreaNetwork},
        {"IPv6 unreachable default on loopback",
         {{"eth0"}},
         {},
         {V6Default("lo", "00200200", "ffffffff")},
         NetworkReachability::NotReachable},
        {"IPv4 default over a down link, IPv6 over modem",
         {{"eth0", "0x1002"}, {"wwan0"}},
         {V4Default("eth0")},
         {V6Default("wwan0")},
         NetworkReachability::ReachableViaCarrierDataNetwork},
        {"malformed lines are skipped",
         {{"eth0"}},
         {"garbage", "eth0\tzz\t0\t0003\t0\t0\t0\t00000000"},
         {"short"},
         NetworkReachability::NotReachable},
    };
    // A new FakeSystem for each row keeps interfaces and routes of one case from reaching the
    // next.
    for (const auto& c : cases) {
        FakeSystem system;
        for (const auto& i : c.interfaces)
            system.Add(i);
        // Both tables are written even when a case has no lines for them, so these rows test empty
        // tables and not missing ones.
        system.Ipv4Routes(c.v4);
        system.Ipv6Routes(c.v6);
        EXPECT_EQ(Reachability::ReadFromSystem(system.Sources()), c.expected) << c.what;
    }
}

TEST(Reachability, DefaultRouteInterfaceNamesTheRouteInUse) {
    FakeSystem system;
    system.Add({"eth0"});
    system.Add({"wlan0"});
    // Both interfaces would give the same reachability value, so only the name shows which route
    // was picked: wlan0, as 20 is below 600 although eth0 is listed first.
    system.Ipv4Routes({V4Default("eth0", 600), V4Default("wlan0", 20)});
    EXPECT_EQ(Reachability::DefaultRouteInterface(system.Sources()), "wlan0");
}

TEST(Reachability, OverrideForcesTheAnswerUntilCleared) {
    // The override lives in static state; setting it again replaces the earlier value without a
    // clear in between.
    Reachability::SetOverride(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(Reachability::Current(), NetworkReachability::ReachableViaCarrierDataNetwork);
    Reachability::SetOverride(NetworkReachability::NotReachable);
    EXPECT_EQ(Reachability::Current(), NetworkReachability::NotReachable);
    EXPECT_EQ(Reachability::Override(), NetworkReachability::NotReachable);
    // Without this, later tests in the same process would get the forced answer from Current().
    // What Current() returns afterwards depends on the machine, so only the override itself is
    // checked.
    Reachability::ClearOverride();
    EXPECT_FALSE(Reachability::Override().has_value());
}

}  // namespace
