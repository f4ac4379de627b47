// Whether a host or an address can be reached, and how, as the platform's reachability
// references answer it: a reference is made for a host name or a socket address, its flags
// are read on demand (getFlags), and once a callback is set and the reference is scheduled
// on a run loop in a mode (or on a dispatch queue), the callback runs there whenever the
// flags change. A host name that needs a lookup is resolved when it is scheduled, and its
// first flags are reported then; other targets report changes only.
//
// The answer comes from this machine: a loopback name or address is always reachable (and
// local, as is a name in the host table, HostTable.h); any other target is reachable when it
// resolves (numeric addresses, loopback names and table names need no lookup) and a network
// interface other than loopback is up; an address on the subnet of an interface is direct,
// one of the machine's own is local too. Interface changes reported by the kernel are noticed
// while anything is scheduled. Cellular ("WWAN") never comes from the machine.
//
// setOverride makes every reference of the process answer the given flags instead (for
// example none, to simulate being offline, or Reachable | IsWWAN), and tells each
// scheduled reference whose flags change.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Dispatch {
class Queue;
}

namespace SystemConfiguration {

class NetworkReachability : public Foundation::Named<NetworkReachability, "SCNetworkReachability"> {
public:
    using Flags = uint32_t;
    static constexpr Flags FlagsTransientConnection = 1u << 0;
    static constexpr Flags FlagsReachable = 1u << 1;
    static constexpr Flags FlagsConnectionRequired = 1u << 2;
    static constexpr Flags FlagsConnectionOnTraffic = 1u << 3;
    static constexpr Flags FlagsInterventionRequired = 1u << 4;
    static constexpr Flags FlagsConnectionOnDemand = 1u << 5;
    static constexpr Flags FlagsIsLocalAddress = 1u << 16;
    static constexpr Flags FlagsIsDirect = 1u << 17;
    static constexpr Flags FlagsIsWWAN = 1u << 18;

    // The target, the new flags and the context's info pointer.
    using Callback = std::function<void(NetworkReachability& target, Flags flags, void* info)>;

    // Nothing for an empty name.
    static std::shared_ptr<NetworkReachability> createWithName(std::string_view hostName);
    // IPv4 or IPv6 socket addresses; nothing for any other family or a null address.
    static std::shared_ptr<NetworkReachability> createWithAddress(const sockaddr* address);
    static std::shared_ptr<NetworkReachability> createWithAddress(const sockaddr_in& address);
    static std::shared_ptr<NetworkReachability> createWithAddress(in_addr address);

    // Always answers; a name that does not resolve gives no flags.
    bool getFlags(Flags& flags) const;

    // An empty callback removes it.
    bool setCallback(Callback callback, void* info = nullptr);
    bool scheduleWithRunLoop(Foundation::RunLoop& loop, std::string_view mode);
    bool unscheduleFromRunLoop(Foundation::RunLoop& loop, std::string_view mode);
    // Callbacks go to the queue instead; a null queue stops them.
    bool setDispatchQueue(std::shared_ptr<Dispatch::Queue> queue);

    static void setOverride(std::optional<Flags> flags);
    static std::optional<Flags> currentOverride();

    // The flags this machine gives the target now (ignoring the override).
    Flags machineFlags() const;
    // Whether answering needs a name lookup (not for addresses and loopback names).
    bool needsLookup() const;
    bool isScheduled() const;
    // Records `flags` and tells the callback on every loop and queue when they changed.
    void deliver(Flags flags);

    struct Target {
        std::string hostName;                    // for a name target
        std::optional<sockaddr_storage> address; // for an address target
    };
    explicit NetworkReachability(Target target);

private:
    struct Schedule {
        std::weak_ptr<Foundation::RunLoop> loop;
        std::string mode;
    };
    bool isScheduledLocked() const;
    bool stillDelivers(const std::weak_ptr<Foundation::RunLoop>& loop, const std::string& mode,
                       const std::shared_ptr<Dispatch::Queue>& queue) const;
    void becameScheduled();

    const Target m_target;
    mutable std::mutex m_mutex;
    Callback m_callback;
    void* m_info = nullptr;
    std::vector<Schedule> m_schedules;
    std::shared_ptr<Dispatch::Queue> m_queue;
    std::optional<Flags> m_lastFlags;
};

} // namespace SystemConfiguration
