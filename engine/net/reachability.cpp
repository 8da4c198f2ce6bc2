/*
 * Answers whether a network is reachable, from a process-wide override if set, otherwise by
 * scanning the system's interfaces. Nothing is cached, so each unforced query scans again.
 */
#include "engine/net/reachability.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace engine {

namespace {
std::optional<bool> forced;
}

NetworkReachability probeReachability() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool up = false;
  // Stops at the first match; going on would let a later interface overwrite up with false.
  for (ifaddrs* it = list; it && !up; it = it->ifa_next) {
    // getifaddrs may list an interface without an address, so test before reading the family.
    if (!it->ifa_addr) continue;
    const int family = it->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    up = (it->ifa_flags & IFF_UP) && !(it->ifa_flags & IFF_LOOPBACK);
  }
  // The loop has no early return, so the list is freed on both outcomes.
  freeifaddrs(list);
  // A desktop has no carrier data network; Android answers from its connectivity service.
  return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

NetworkReachability internetReachability() {
  // Tests whether an answer is set, not its value: a forced false must not fall through to the
  // probe.
  if (forced) {
    return *forced ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
  }
  return probeReachability();
}

void forceReachability(std::optional<bool> reachable) { forced = reachable; }
std::optional<bool> forcedReachability() { return forced; }

std::string_view toString(NetworkReachability reachability) {
  switch (reachability) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
  }
  return "NotReachable";
}

}  // namespace engine
