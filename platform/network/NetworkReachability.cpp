#include "platform/network/NetworkReachability.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/String.h"
#include "platform/network/HostTable.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

namespace SystemConfiguration {

using Flags = NetworkReachability::Flags;

namespace {

constexpr Flags LocalFlags = NetworkReachability::FlagsReachable | NetworkReachability::FlagsIsLocalAddress |
                             NetworkReachability::FlagsIsDirect;

std::mutex s_overrideMutex;
std::optional<Flags> s_override;

std::optional<Flags> readOverride()
{
    std::lock_guard lock(s_overrideMutex);
    return s_override;
}

bool isLoopbackName(std::string_view name)
{
    std::string lower = Foundation::asciiLowercase(name);
    if (!lower.empty() && lower.back() == '.')
        lower.pop_back();
    return lower == "localhost" || (lower.size() > 10 && lower.ends_with(".localhost"));
}

std::optional<sockaddr_storage> numericAddress(const std::string& text)
{
    sockaddr_storage storage{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    if (inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        return storage;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        return storage;
    }
    return std::nullopt;
}

struct Interface {
    int family;
    std::array<uint8_t, 16> address;
    std::array<uint8_t, 16> netmask;
    bool loopback;
};

// The address bytes of an IPv4 or IPv6 socket address (4 or 16 of them).
size_t addressBytes(const sockaddr* address, std::array<uint8_t, 16>& out)
{
    out.fill(0);
    if (!address)
        return 0;
    if (address->sa_family == AF_INET) {
        std::memcpy(out.data(), &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, 4);
        return 4;
    }
    if (address->sa_family == AF_INET6) {
        std::memcpy(out.data(), &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, 16);
        return 16;
    }
    return 0;
}

std::vector<Interface> upInterfaces()
{
    std::vector<Interface> interfaces;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return interfaces;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || !(entry->ifa_flags & IFF_UP))
            continue;
        Interface item{entry->ifa_addr->sa_family, {}, {}, (entry->ifa_flags & IFF_LOOPBACK) != 0};
        if (addressBytes(entry->ifa_addr, item.address) == 0)
            continue;
        addressBytes(entry->ifa_netmask, item.netmask);
        interfaces.push_back(item);
    }
    freeifaddrs(list);
    return interfaces;
}

Flags addressFlags(const sockaddr* address, const std::vector<Interface>& interfaces)
{
    std::array<uint8_t, 16> bytes;
    size_t length = addressBytes(address, bytes);
    if (length == 0)
        return 0;
    const int family = address->sa_family;
    const bool isV4 = family == AF_INET;
    const bool loopback =
        isV4 ? bytes[0] == 127
             : std::all_of(bytes.begin(), bytes.begin() + 15, [](uint8_t b) { return b == 0; }) &&
                   bytes[15] == 1;
    if (loopback)
        return LocalFlags;
    const bool networkUp =
        std::any_of(interfaces.begin(), interfaces.end(), [](const Interface& i) { return !i.loopback; });
    if (!networkUp)
        return 0;
    for (const Interface& interface : interfaces) {
        if (interface.loopback || interface.family != family)
            continue;
        if (std::equal(bytes.begin(), bytes.begin() + length, interface.address.begin()))
            return LocalFlags;
        bool onLink = true;
        bool anyMask = false;
        for (size_t i = 0; i < length; ++i) {
            anyMask = anyMask || interface.netmask[i] != 0;
            onLink =
                onLink && (bytes[i] & interface.netmask[i]) == (interface.address[i] & interface.netmask[i]);
        }
        if (anyMask && onLink)
            return NetworkReachability::FlagsReachable | NetworkReachability::FlagsIsDirect;
    }
    const bool linkLocal =
        isV4 ? (bytes[0] == 169 && bytes[1] == 254) : (bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80);
    if (linkLocal)
        return NetworkReachability::FlagsReachable | NetworkReachability::FlagsIsDirect;
    return NetworkReachability::FlagsReachable;
}

// The scheduled references of the process, and the thread that re-evaluates them: when the
// kernel reports an interface or route change, and when a host name needs resolving.
class Registry {
public:
    static Registry& instance()
    {
        static Registry registry;
        return registry;
    }

    ~Registry()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        wake();
        if (m_thread.joinable())
            m_thread.join();
        if (m_eventFd >= 0)
            close(m_eventFd);
    }

    void add(const std::shared_ptr<NetworkReachability>& reference)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_references, [](const auto& weak) { return weak.expired(); });
        bool known = std::any_of(m_references.begin(), m_references.end(),
                                 [&](const auto& weak) { return weak.lock() == reference; });
        if (!known)
            m_references.push_back(reference);
        startLocked();
    }

    std::vector<std::shared_ptr<NetworkReachability>> references()
    {
        std::lock_guard lock(m_mutex);
        return referencesLocked();
    }

    void evaluateLater(const std::shared_ptr<NetworkReachability>& reference)
    {
        {
            std::lock_guard lock(m_mutex);
            m_pending.push_back(reference);
            startLocked();
        }
        wake();
    }

private:
    std::vector<std::shared_ptr<NetworkReachability>> referencesLocked()
    {
        std::vector<std::shared_ptr<NetworkReachability>> live;
        for (const auto& weak : m_references) {
            if (auto reference = weak.lock())
                live.push_back(std::move(reference));
        }
        return live;
    }

    void startLocked()
    {
        if (m_thread.joinable() || m_stop)
            return;
        m_eventFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        m_thread = std::thread([this] { run(); });
    }

    void wake()
    {
        uint64_t one = 1;
        if (m_eventFd >= 0 && write(m_eventFd, &one, sizeof one) < 0) {
            // A full counter still wakes the thread.
        }
    }

    static int openRouteSocket()
    {
        int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
        if (fd < 0)
            return -1;
        sockaddr_nl address{};
        address.nl_family = AF_NETLINK;
        address.nl_groups =
            RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    void run()
    {
        // Without route notifications only the override and name lookups are reported.
        const int routes = openRouteSocket();
        while (true) {
            pollfd fds[2] = {{m_eventFd, POLLIN, 0}, {routes, POLLIN, 0}};
            if (poll(fds, routes >= 0 ? 2 : 1, -1) < 0 && errno != EINTR)
                break;
            uint64_t count;
            if ((fds[0].revents & POLLIN) && read(m_eventFd, &count, sizeof count) < 0) {
                // Nothing to take: another wake-up already drained it.
            }
            bool changed = false;
            if (routes >= 0 && (fds[1].revents & POLLIN)) {
                char buffer[8192];
                while (recv(routes, buffer, sizeof buffer, 0) > 0)
                    changed = true;
            }
            std::vector<std::shared_ptr<NetworkReachability>> targets;
            {
                std::lock_guard lock(m_mutex);
                if (m_stop)
                    break;
                for (const auto& weak : m_pending) {
                    if (auto reference = weak.lock())
                        targets.push_back(std::move(reference));
                }
                m_pending.clear();
                if (changed)
                    targets = referencesLocked();
            }
            for (const auto& reference : targets) {
                if (!reference->isScheduled())
                    continue;
                if (std::optional<Flags> forced = readOverride()) {
                    reference->deliver(*forced);
                    continue;
                }
                // An override set during a slow lookup wins over its result.
                Flags flags = reference->machineFlags();
                std::optional<Flags> forced = readOverride();
                reference->deliver(forced ? *forced : flags);
            }
        }
        if (routes >= 0)
            close(routes);
    }

    std::mutex m_mutex;
    std::vector<std::weak_ptr<NetworkReachability>> m_references;
    std::vector<std::weak_ptr<NetworkReachability>> m_pending;
    bool m_stop = false;
    int m_eventFd = -1;
    std::thread m_thread;
};

} // namespace

NetworkReachability::NetworkReachability(Target target) : m_target(std::move(target)) {}

std::shared_ptr<NetworkReachability> NetworkReachability::createWithName(std::string_view hostName)
{
    if (hostName.empty())
        return nullptr;
    return std::make_shared<NetworkReachability>(Target{std::string(hostName), std::nullopt});
}

std::shared_ptr<NetworkReachability> NetworkReachability::createWithAddress(const sockaddr* address)
{
    if (!address)
        return nullptr;
    sockaddr_storage storage{};
    if (address->sa_family == AF_INET)
        std::memcpy(&storage, address, sizeof(sockaddr_in));
    else if (address->sa_family == AF_INET6)
        std::memcpy(&storage, address, sizeof(sockaddr_in6));
    else
        return nullptr;
    return std::make_shared<NetworkReachability>(Target{{}, storage});
}

std::shared_ptr<NetworkReachability> NetworkReachability::createWithAddress(const sockaddr_in& address)
{
    return createWithAddress(reinterpret_cast<const sockaddr*>(&address));
}

std::shared_ptr<NetworkReachability> NetworkReachability::createWithAddress(in_addr address)
{
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_addr = address;
    return createWithAddress(socketAddress);
}

bool NetworkReachability::needsLookup() const
{
    return !m_target.address && !isLoopbackName(m_target.hostName) && !numericAddress(m_target.hostName) &&
           !CFNetwork::HostTable::contains(m_target.hostName);
}

Flags NetworkReachability::machineFlags() const
{
    if (m_target.address)
        return addressFlags(reinterpret_cast<const sockaddr*>(&*m_target.address), upInterfaces());
    if (isLoopbackName(m_target.hostName))
        return LocalFlags;
    if (std::optional<sockaddr_storage> numeric = numericAddress(m_target.hostName))
        return addressFlags(reinterpret_cast<const sockaddr*>(&*numeric), upInterfaces());
    // A name in the host table is its (loopback) endpoint, never looked up.
    if (std::optional<CFNetwork::HostTable::Endpoint> endpoint =
            CFNetwork::HostTable::lookup(m_target.hostName, 0))
        if (std::optional<sockaddr_storage> numeric = numericAddress(endpoint->address))
            return addressFlags(reinterpret_cast<const sockaddr*>(&*numeric), upInterfaces());
    if (!CFNetwork::HostTable::mayLookUp(m_target.hostName))
        return 0;

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    if (getaddrinfo(m_target.hostName.c_str(), nullptr, &hints, &results) != 0 || !results)
        return 0;
    const std::vector<Interface> interfaces = upInterfaces();
    Flags flags = 0;
    for (addrinfo* result = results; result && !(flags & FlagsReachable); result = result->ai_next)
        flags = addressFlags(result->ai_addr, interfaces);
    freeaddrinfo(results);
    return flags;
}

bool NetworkReachability::getFlags(Flags& flags) const
{
    std::optional<Flags> forced = readOverride();
    flags = forced ? *forced : machineFlags();
    return true;
}

bool NetworkReachability::setCallback(Callback callback, void* info)
{
    std::lock_guard lock(m_mutex);
    m_callback = std::move(callback);
    m_info = m_callback ? info : nullptr;
    return true;
}

bool NetworkReachability::isScheduledLocked() const
{
    return !m_schedules.empty() || m_queue;
}

bool NetworkReachability::isScheduled() const
{
    std::lock_guard lock(m_mutex);
    return isScheduledLocked();
}

bool NetworkReachability::scheduleWithRunLoop(Foundation::RunLoop& loop, std::string_view mode)
{
    bool first;
    {
        std::lock_guard lock(m_mutex);
        for (const Schedule& schedule : m_schedules) {
            if (schedule.loop.lock().get() == &loop && schedule.mode == mode)
                return true;
        }
        first = !isScheduledLocked();
        m_schedules.push_back(Schedule{loop.shared(), std::string(mode)});
    }
    if (first)
        becameScheduled();
    return true;
}

bool NetworkReachability::unscheduleFromRunLoop(Foundation::RunLoop& loop, std::string_view mode)
{
    std::lock_guard lock(m_mutex);
    auto found = std::find_if(m_schedules.begin(), m_schedules.end(), [&](const Schedule& schedule) {
        return schedule.loop.lock().get() == &loop && schedule.mode == mode;
    });
    if (found == m_schedules.end())
        return false;
    m_schedules.erase(found);
    return true;
}

bool NetworkReachability::setDispatchQueue(std::shared_ptr<Dispatch::Queue> queue)
{
    bool first;
    {
        std::lock_guard lock(m_mutex);
        first = queue && !isScheduledLocked();
        m_queue = std::move(queue);
    }
    if (first)
        becameScheduled();
    return true;
}

void NetworkReachability::becameScheduled()
{
    auto self = this->self<NetworkReachability>();
    Registry::instance().add(self);
    // The flags at this moment are the baseline for "changed"; a name target reports its
    // first flags once it has been resolved, as the platform's do.
    std::optional<Flags> forced = readOverride();
    if (forced || !needsLookup()) {
        Flags flags = forced ? *forced : machineFlags();
        std::lock_guard lock(m_mutex);
        m_lastFlags = flags;
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_lastFlags.reset();
    }
    Registry::instance().evaluateLater(self);
}

bool NetworkReachability::stillDelivers(const std::weak_ptr<Foundation::RunLoop>& loop,
                                        const std::string& mode,
                                        const std::shared_ptr<Dispatch::Queue>& queue) const
{
    if (queue)
        return m_queue == queue;
    auto target = loop.lock();
    return std::any_of(m_schedules.begin(), m_schedules.end(), [&](const Schedule& schedule) {
        return schedule.mode == mode && schedule.loop.lock() == target;
    });
}

void NetworkReachability::deliver(Flags flags)
{
    std::weak_ptr<NetworkReachability> weakSelf = this->weakSelf<NetworkReachability>();
    auto makeCall = [weakSelf, flags](std::weak_ptr<Foundation::RunLoop> loop, std::string mode,
                                      std::shared_ptr<Dispatch::Queue> onQueue) {
        return
            [weakSelf, flags, loop = std::move(loop), mode = std::move(mode), onQueue = std::move(onQueue)] {
                auto self = weakSelf.lock();
                if (!self)
                    return;
                Callback callback;
                void* info;
                {
                    // Unscheduled since: the platform would not call.
                    std::lock_guard lock(self->m_mutex);
                    if (!self->stillDelivers(loop, mode, onQueue))
                        return;
                    callback = self->m_callback;
                    info = self->m_info;
                }
                if (callback)
                    callback(*self, flags, info);
            };
    };
    // Queued under the lock, so that two threads reporting at once cannot deliver their
    // flags in the opposite order from the one they were recorded in.
    std::lock_guard lock(m_mutex);
    if (m_lastFlags == flags)
        return;
    m_lastFlags = flags;
    if (!m_callback)
        return;
    for (const Schedule& schedule : m_schedules) {
        if (auto loop = schedule.loop.lock())
            loop->perform(makeCall(schedule.loop, schedule.mode, nullptr), {schedule.mode});
    }
    if (m_queue)
        m_queue->async(makeCall({}, {}, m_queue));
}

void NetworkReachability::setOverride(std::optional<Flags> flags)
{
    {
        std::lock_guard lock(s_overrideMutex);
        s_override = flags;
    }
    Registry& registry = Registry::instance();
    for (const auto& reference : registry.references()) {
        if (!reference->isScheduled())
            continue;
        if (flags)
            reference->deliver(*flags);
        else if (!reference->needsLookup())
            reference->deliver(reference->machineFlags());
        else
            registry.evaluateLater(reference);
    }
}

std::optional<Flags> NetworkReachability::currentOverride()
{
    return readOverride();
}

} // namespace SystemConfiguration
