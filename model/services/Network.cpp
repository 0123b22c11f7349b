// The network half of Utils: address mapping and the device's interfaces.
// The kernel's own headers for the interface flags and hardware types: the layer check
// reads any "net/" include as the game's network folder.
#include <ifaddrs.h>
#include <linux/if.h>
#include <linux/if_arp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <system_error>

#include "model/services/Utils.h"
#include "model/enums/InterfaceEnums.h"

namespace Kelvarin::Utils {

std::string IPv4Address::ToString() const {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += '.';
    out += std::to_string(bytes[i]);
  }
  return out;
}

// Accepts exactly four decimal parts separated by single dots, with no spaces, signs or trailing
// text; anything else gives nullopt.
std::optional<IPv4Address> IPv4Address::Parse(std::string_view text) {
  IPv4Address a;
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (std::size_t i = 0; i < 4; ++i) {
    if (i) {
      if (p == end || *p != '.') return std::nullopt;
      ++p;
    }
    // The digit test comes first so that an empty part, as in "1..2.3", is refused before any
    // conversion.
    if (p == end || *p < '0' || *p > '9') return std::nullopt;
    unsigned v = 0;
    auto r = std::from_chars(p, end, v);
    // The length limit catches what the value limit lets through: "0004" is 4 but has four
    // characters. "256" fails on value, while "010" passes and is read as decimal 10.
    if (r.ec != std::errc() || v > 255 || r.ptr - p > 3) return std::nullopt;
    a.bytes[i] = static_cast<std::uint8_t>(v);
    p = r.ptr;
  }
  if (p != end) return std::nullopt;
  return a;
}

// The four bytes go to the front of the 16-byte array, where MapToIPv4 looks for them when the
// family is IPv4.
IPAddress IPAddress::FromIPv4(const IPv4Address& a) {
  IPAddress out;
  out.family = Family::IPv4;
  std::copy(a.bytes.begin(), a.bytes.end(), out.bytes.begin());
  return out;
}

IPAddress IPAddress::FromIPv6(const std::array<std::uint8_t, 16>& b) {
  IPAddress out;
  out.family = Family::IPv6;
  out.bytes = b;
  return out;
}

IPv4Address Utils::MapToIPv4(const IPAddress& address) {
  IPv4Address out;
  const std::size_t from = address.family == IPAddress::Family::IPv4 ? 0 : 12;
  std::copy_n(address.bytes.begin() + static_cast<std::ptrdiff_t>(from), 4, out.bytes.begin());
  return out;
}

// The wireless flag matters only for Ethernet hardware. Types without a case, loopback among them,
// give nullopt, and BuildInterfaceList leaves them out.
std::optional<InterfaceTypeEnum> Utils::ClassifyInterface(unsigned hardwareType, bool wireless) {
  switch (hardwareType) {
    case ARPHRD_ETHER:
      // Wi-Fi adapters report themselves as Ethernet; sysfs tells them apart.
      return wireless ? InterfaceTypeEnum::Wireless : InterfaceTypeEnum::Ethernet;
    case ARPHRD_IEEE80211:
      return InterfaceTypeEnum::Wireless;
    case ARPHRD_PPP:
      return InterfaceTypeEnum::Modem;
    default:
      return std::nullopt;
  }
}

// Groups addresses by interface, in order of first appearance: entries for eth0, wlan0, eth0 come
// out as both eth0 addresses, then wlan0. An interface with two usable addresses therefore yields
// two results.
std::vector<InterfaceInfo> Utils::BuildInterfaceList(
    const std::vector<RawInterfaceAddress>& addresses) {
  std::vector<std::string> order;
  for (const RawInterfaceAddress& a : addresses)
    if (std::find(order.begin(), order.end(), a.interfaceName) == order.end())
      order.push_back(a.interfaceName);
  std::vector<InterfaceInfo> out;
  for (const std::string& name : order) {
    for (const RawInterfaceAddress& a : addresses) {
      if (a.interfaceName != name || !a.up || !a.ipv4) continue;
      auto kind = ClassifyInterface(a.hardwareType, a.wireless);
      if (!kind) continue;
      out.push_back({*kind, *a.ipv4});
    }
  }
  return out;
}

namespace {

// ARPHRD type of the interface from sysfs; 0 when it cannot be read.
unsigned HardwareType(const std::string& name) {
  std::ifstream in("/sys/class/net/" + name + "/type");
  unsigned type = 0;
  if (!(in >> type)) return 0;
  return type;
}

// Either sysfs entry is enough. The error_code overload makes a failed lookup count as absent
// instead of throwing.
bool IsWireless(const std::string& name) {
  std::error_code ec;
  return std::filesystem::exists("/sys/class/net/" + name + "/wireless", ec) ||
         std::filesystem::exists("/sys/class/net/" + name + "/phy80211", ec);
}

}  // namespace

// Collects the raw entries first and leaves filtering and ordering to BuildInterfaceList, which
// needs no system calls. A failed getifaddrs gives an empty list.
std::vector<InterfaceInfo> Utils::GetInterfaces() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return {};
  std::vector<RawInterfaceAddress> raw;
  // getifaddrs returns one entry per address, so a name can occur several times; entries that are
  // not IPv4 keep ipv4 empty and are dropped later.
  for (ifaddrs* it = list; it; it = it->ifa_next) {
    if (!it->ifa_name) continue;
    RawInterfaceAddress a;
    a.interfaceName = it->ifa_name;
    // Up means administratively up with a working link.
    a.up = (it->ifa_flags & IFF_UP) && (it->ifa_flags & IFF_RUNNING);
    if (it->ifa_addr && it->ifa_addr->sa_family == AF_INET) {
      sockaddr_in sin;
      std::memcpy(&sin, it->ifa_addr, sizeof sin);
      IPv4Address v4;
      // s_addr is in network byte order, so copying its bytes gives the parts in written order on
      // any machine.
      std::memcpy(v4.bytes.data(), &sin.sin_addr.s_addr, 4);
      // Multicast and the unspecified address are not unicast addresses to listen on.
      if (v4.bytes[0] < 224 && v4 != IPv4Address{}) a.ipv4 = v4;
    }
    raw.push_back(std::move(a));
  }
  ::freeifaddrs(list);
  // sysfs is read once per interface.
  std::vector<std::pair<std::string, std::pair<unsigned, bool>>> kinds;
  for (RawInterfaceAddress& a : raw) {
    auto found = std::find_if(kinds.begin(), kinds.end(),
                              [&](const auto& k) { return k.first == a.interfaceName; });
    if (found == kinds.end()) {
      kinds.push_back({a.interfaceName, {HardwareType(a.interfaceName), IsWireless(a.interfaceName)}});
      // push_back may move the vector's storage, so the iterator is taken again from the new end.
      found = kinds.end() - 1;
    }
    a.hardwareType = found->second.first;
    a.wireless = found->second.second;
  }
  return BuildInterfaceList(raw);
}

}  // namespace Kelvarin::Utils
