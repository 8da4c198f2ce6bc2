#pragma once
// "Is there a network?" as the game asks it before fetching.
#include <optional>
#include <string_view>

namespace engine {

enum class NetworkReachability {
  NotReachable,
  ReachableViaCarrierDataNetwork,
  ReachableViaLocalAreaNetwork,
};

// The forced answer when one is set, else what the system says: on desktop a local area
// network when any non-loopback interface is up with an address, else not reachable
// (a desktop never reports carrier data).
NetworkReachability internetReachability();

// Forces the answer (the runner's --network on|off; tests): true reports a local area
// network, false reports none and also makes every new HTTP request fail at once with
// HttpError::NoNetwork, as on a phone in flight mode. nullopt asks the system again.
void forceReachability(std::optional<bool> reachable);
std::optional<bool> forcedReachability();

// The answer the system gives, ignoring any forced one.
NetworkReachability probeReachability();

std::string_view toString(NetworkReachability reachability);

}  // namespace engine
