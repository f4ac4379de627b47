#include "platform/network/HostTable.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/String.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

namespace CFNetwork {

namespace {

// Port 0 keys the name's entry for any port.
using Entries = std::map<uint16_t, HostTable::Endpoint>;

struct Table {
    std::mutex mutex;
    std::map<std::string, Entries> names;
};

Table& table()
{
    static Foundation::NoDestructor<Table> s_table;
    return *s_table;
}

std::atomic<bool> systemLookup{true};

// A host as a URL writes it, without the brackets of an IPv6 address.
std::string unbracketed(std::string_view host)
{
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return std::string(host);
}

// The form names are kept in: ASCII lowercase, without a final dot.
std::string key(std::string_view name)
{
    std::string lower = Foundation::asciiLowercase(name);
    if (!lower.empty() && lower.back() == '.')
        lower.pop_back();
    return lower;
}

// The socket address of a numeric IPv4 or IPv6 address and a port; nothing for anything else.
std::optional<sockaddr_storage> numericAddress(const std::string& text, uint16_t port)
{
    sockaddr_storage storage{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    if (inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        return storage;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        return storage;
    }
    return std::nullopt;
}

bool isLoopback(const std::string& address)
{
    std::optional<sockaddr_storage> numeric = numericAddress(address, 0);
    if (!numeric)
        return false;
    if (numeric->ss_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(&*numeric)->sin_addr.s_addr) >> 24) == 127;
    return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(&*numeric)->sin6_addr);
}

// Letters, digits, '-', '_' and dots between non-empty labels, or "*." before such a name;
// never a numeric address.
bool isHostName(std::string name)
{
    if (name.starts_with("*."))
        name.erase(0, 2);
    if (name.empty() || name.size() > 253 || numericAddress(name, 0))
        return false;
    size_t label = 0;
    for (char c : name) {
        if (c == '.') {
            if (label == 0)
                return false;
            label = 0;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') {
            ++label;
        } else {
            return false;
        }
    }
    return label > 0;
}

void addEntry(std::string_view name, uint16_t port, const HostTable::Endpoint& endpoint)
{
    std::string k = key(name);
    if (!isHostName(k))
        Foundation::Exception::raiseInvalidArgument("the host table maps host names; \"" + std::string(name) +
                                                    "\" is none");
    if (!isLoopback(endpoint.address))
        Foundation::Exception::raiseInvalidArgument(
            "the host table maps \"" + k + "\" to loopback addresses only, not \"" + endpoint.address + "\"");
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.names[k][port] = endpoint;
}

} // namespace

void HostTable::add(std::string_view name, const Endpoint& endpoint)
{
    addEntry(name, 0, endpoint);
}

void HostTable::add(std::string_view name, uint16_t port, const Endpoint& endpoint)
{
    if (port == 0)
        Foundation::Exception::raiseInvalidArgument("the host table's entries for one port need a port");
    addEntry(name, port, endpoint);
}

void HostTable::remove(std::string_view name)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.names.erase(key(name));
}

void HostTable::removeAll()
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.names.clear();
}

std::optional<HostTable::Endpoint> HostTable::lookup(std::string_view name, uint16_t port)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    std::string k = key(name);
    auto found = t.names.find(k);
    if (found == t.names.end()) {
        // The wildcard of the name's parent covers one label.
        size_t dot = k.find('.');
        if (dot == std::string::npos || dot == 0 || k.starts_with("*."))
            return std::nullopt;
        found = t.names.find(std::string("*").append(k, dot));
        if (found == t.names.end())
            return std::nullopt;
    }
    const Entries& entries = found->second;
    auto entry = entries.find(port);
    if (entry == entries.end())
        entry = entries.find(0);
    if (entry == entries.end() && port == 0)
        entry = entries.begin();
    if (entry == entries.end())
        return std::nullopt;
    Endpoint endpoint = entry->second;
    if (endpoint.port == 0)
        endpoint.port = port;
    return endpoint;
}

bool HostTable::contains(std::string_view name)
{
    return lookup(name, 0).has_value();
}

void HostTable::setSystemLookup(bool allowed)
{
    systemLookup = allowed;
}

bool HostTable::mayLookUp(std::string_view name)
{
    std::string host = unbracketed(key(name));
    return systemLookup || host == "localhost" || numericAddress(host, 0).has_value();
}

std::vector<sockaddr_storage> HostTable::resolve(std::string_view name, uint16_t port, std::string* error)
{
    if (std::optional<Endpoint> endpoint = lookup(name, port))
        return {*numericAddress(endpoint->address, endpoint->port)};
    std::string host = unbracketed(name);
    if (std::optional<sockaddr_storage> numeric = numericAddress(host, port))
        return {*numeric};
    if (!mayLookUp(host)) {
        if (error)
            *error = "\"" + host + "\" does not resolve: the system's lookup is off";
        return {};
    }

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    std::string service = std::to_string(port);
    if (int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &results); status != 0 || !results) {
        if (error)
            *error = "\"" + host + "\" does not resolve: " + (status ? gai_strerror(status) : "no address");
        return {};
    }
    std::vector<sockaddr_storage> addresses;
    for (addrinfo* result = results; result; result = result->ai_next) {
        if (result->ai_family != AF_INET && result->ai_family != AF_INET6)
            continue;
        sockaddr_storage storage{};
        std::memcpy(&storage, result->ai_addr, result->ai_addrlen);
        addresses.push_back(storage);
    }
    freeaddrinfo(results);
    return addresses;
}

} // namespace CFNetwork
