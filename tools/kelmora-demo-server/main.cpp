// Runs the built-in demo server on 127.0.0.1 until interrupted: one port answers plain HTTP and
// TLS alike, so `kelmora --server http://127.0.0.1:PORT` reaches every peer there; prints where
// it listens, the CA file that signed its certificate and its data folder, then logs every
// request. Without --data-dir its data goes into a new folder of its own (readable by its owner
// only, since it holds the CA's key), removed when the server ends.
#include "demo/DemoServer.h"
#include "platform/system/Crypto.h"

#include <pthread.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* UsageLine = "usage: kelmora-demo-server [--help] [--port N] [--tls-port N] [--shows N] "
                                  "[--seed S] [--data-dir DIR] [--stat] [--https-files]\n";

constexpr const char* UsageText = R"(
Serves everything the Kelmora application talks to from generated sample data on 127.0.0.1:
the settings, the catalogue, the details, the video site and every SDK's peer. One port
answers plain HTTP and TLS alike, so the application pointed at it with
  kelmora --server http://127.0.0.1:PORT
reaches every peer, http:// or https://, at that address; the shell fetches the server's CA
from it (GET /_demo/ca.pem) and trusts it for that address alone.

  --port N         the port (0 to 65535; 0, the default, takes a free one)
  --tls-port N     the TLS listener's own port as well (0, the default, takes a free one)
  --shows N        the catalogue's number of shows (0 to 1000000; 500 by default)
  --seed S         the seed the sample data is made from (1 by default)
  --data-dir DIR   keeps the data, the CA and its key in DIR (kept when the server ends);
                   without it a new private folder is made and removed at the end
  --stat           the settings document names the alternative data set
  --https-files    the video site's pages name the files on https://
  --help           prints this help

Ends on SIGINT or SIGTERM. Exit status: 0 when stopped, 1 when the server could not start,
2 for a wrong command line.
)";

struct Arguments {
    bool help = false;
    Demo::DemoServer::Options options;
};

// The whole text as a number from 0 to `limit`; nothing for anything else (a sign, a fraction,
// a number out of range).
template <class Number> std::optional<Number> number(const std::string& text, Number limit)
{
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < Number{} ||
        value > limit)
        return std::nullopt;
    return value;
}

// The arguments read; nothing, with `error` naming the argument at fault and why, when one is
// wrong.
std::optional<Arguments> parse(const std::vector<std::string>& arguments, std::string& error)
{
    Arguments parsed;
    Demo::DemoServer::Options& o = parsed.options;
    auto wrong = [&](std::string reason) {
        error = std::move(reason);
        return std::nullopt;
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--help" || a == "-h") {
            parsed.help = true;
            continue;
        }
        if (a == "--stat" || a == "--https-files") {
            (a == "--stat" ? o.useStatDataSet : o.httpsFileAddresses) = true;
            continue;
        }
        if (a != "--port" && a != "--tls-port" && a != "--shows" && a != "--seed" && a != "--data-dir")
            return wrong("unknown argument \"" + a + "\"");
        if (i + 1 >= arguments.size())
            return wrong(a + " needs a value");
        const std::string& v = arguments[++i];
        std::string given = a + " \"" + v + "\": ";
        if (a == "--port" || a == "--tls-port") {
            std::optional<uint16_t> port = number<uint16_t>(v, 65535);
            if (!port)
                return wrong(given + "not a port number from 0 to 65535");
            (a == "--port" ? o.port : o.tlsPort) = *port;
        } else if (a == "--shows") {
            std::optional<int> shows = number<int>(v, 1'000'000);
            if (!shows)
                return wrong(given + "not a number of shows from 0 to 1000000");
            o.shows = *shows;
        } else if (a == "--seed") {
            std::optional<uint64_t> seed = number<uint64_t>(v, UINT64_MAX);
            if (!seed)
                return wrong(given + "not a whole number from 0 to 18446744073709551615");
            o.seed = *seed;
        } else {
            if (v.empty())
                return wrong(given + "the data folder's name is empty");
            o.dataDir = v;
        }
    }
    return parsed;
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    std::optional<Arguments> arguments = parse({argv + 1, argv + argc}, error);
    if (!arguments) {
        std::fprintf(stderr, "kelmora-demo-server: %s\n%skelmora-demo-server --help prints the whole usage\n",
                     error.c_str(), UsageLine);
        return 2;
    }
    if (arguments->help) {
        std::printf("%s%s", UsageLine, UsageText);
        return 0;
    }
    Demo::DemoServer::Options& options = arguments->options;
    options.tlsOnPlainPort = true;
    // A folder of the server's own (none named) goes with its stop; one the user named is kept.
    bool ownFolder = options.dataDir.empty();

    System::Crypto::initializeLibrary();
    // The listeners' threads inherit this mask, so the signals reach sigwait below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Demo::DemoServer server;
    auto addresses = server.start(options, &error);
    if (!addresses) {
        std::fprintf(stderr, "kelmora-demo-server: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening on %s (plain HTTP and TLS on the one port; video site host %s)\n",
                addresses->baseURL.c_str(), server.videoSiteHost().c_str());
    std::printf("run the application with: kelmora --server %s\n", addresses->baseURL.c_str());
    std::printf("CA file: %s (the shell fetches it from %s/_demo/ca.pem; other clients trust it with "
                "KELMORA_EXTRA_CA_FILES=%s)\n",
                addresses->caFile.c_str(), addresses->baseURL.c_str(), addresses->caFile.c_str());
    std::printf("data folder: %s%s\n", server.dataDir().c_str(), ownFolder ? " (removed at the end)" : "");
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
