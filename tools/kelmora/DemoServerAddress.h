// Where the shell's built-in demo server listens for one app home. What a run stores (the
// catalogue's picture addresses, the qualities' file addresses, queued downloads) names the
// demo server's address, so a home keeps the same one from launch to launch: a fixed default
// port, or the port --port chose, remembered in the home ("demo-server.plist") once the server
// has listened on it. When that port is taken the shell stops with a message instead of moving
// the home to another address (a file that remembers no ports is moved aside, see
// setAsideUnreadable). The plain listener takes the port, the video site's TLS listener
// the next one; port 0 takes two free ports (what tests and the tour's throw-away home use).
//
//     DemoServerAddress address(home);
//     if (auto aside = address.setAsideUnreadable()) ... say where it went ...
//     DemoServerAddress::Ports ports = address.choose(options.port);
//     ... start the demo server on ports.plain and ports.tls ...
//     address.remember({actualPlain, actualTls});
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class DemoServerAddress {
public:
    static constexpr uint16_t DefaultPort = 18470;
    // The highest plain port: its TLS listener needs the one after it.
    static constexpr uint16_t MaxPort = 65534;

    struct Ports {
        uint16_t plain = 0;
        uint16_t tls = 0;
        bool operator==(const Ports&) const = default;
    };
    enum class Source { Requested, Remembered, Default };

    explicit DemoServerAddress(std::string home);

    // The file in the home that remembers the ports.
    std::string path() const;
    // The ports the home was last used with; nothing when none (or nothing readable) is stored.
    std::optional<Ports> remembered() const;
    // The ports to listen on: the requested port (and the next), else the remembered ones,
    // else the default port (and the next). `source` says which.
    Ports choose(std::optional<uint16_t> requested, Source* source = nullptr) const;
    // When the file is there but remembers no ports (it cannot be read, or holds none a server
    // can listen on), moves it aside ("demo-server.broken-<date and time>.plist", so it is never
    // written over unseen) and answers where it went; nothing otherwise. The home then takes the
    // default ports, as a new one does (or those --port asks for).
    std::optional<std::string> setAsideUnreadable() const;
    // Remembers the ports the server listens on; false when the file could not be written.
    bool remember(const Ports& ports) const;

private:
    std::string m_home;
};
