// Runs the built-in demo server on 127.0.0.1 until interrupted: prints where it listens and the
// CA file a client must trust for the video site's TLS listener, then logs every request.
#include "demo/DemoServer.h"
#include "platform/system/Crypto.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <string>

namespace {

void usage()
{
    std::fprintf(stderr, "usage: kelmora-demo-server [--port N] [--tls-port N] [--shows N] [--seed S] "
                         "[--data-dir DIR] [--stat] [--https-files]\n");
}

bool number(const char* text, unsigned long long limit, unsigned long long& out)
{
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(text, &end, 10);
    return *text && *text != '-' && end && !*end && errno == 0 && out <= limit;
}

bool parse(int argc, char** argv, Demo::DemoServer::Options& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--stat") {
            options.useStatDataSet = true;
            continue;
        }
        if (a == "--https-files") {
            options.httpsFileAddresses = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        unsigned long long n = 0;
        if (a == "--port" && number(value, 65535, n))
            options.port = uint16_t(n);
        else if (a == "--tls-port" && number(value, 65535, n))
            options.tlsPort = uint16_t(n);
        else if (a == "--shows" && number(value, 1'000'000, n))
            options.shows = int(n);
        else if (a == "--seed" && number(value, UINT64_MAX, n))
            options.seed = n;
        else if (a == "--data-dir" && *value)
            options.dataDir = value;
        else
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    System::Crypto::initializeLibrary();
    Demo::DemoServer::Options options;
    if (!parse(argc, argv, options)) {
        usage();
        return 2;
    }
    if (options.dataDir.empty()) {
        // A stable folder, so the CA made by one run is still trusted by the next.
        const char* tmp = std::getenv("TMPDIR");
        options.dataDir = std::string(tmp && *tmp ? tmp : "/tmp") + "/kelmora-demo";
    }

    // The listeners' threads inherit this mask, so the signals reach sigwait below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Demo::DemoServer server;
    std::string error;
    auto addresses = server.start(options, &error);
    if (!addresses) {
        std::fprintf(stderr, "kelmora-demo-server: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening on %s\n", addresses->baseURL.c_str());
    std::printf("tls listening on %s (video site host %s)\n", addresses->tlsBaseURL.c_str(),
                server.videoSiteHost().c_str());
    std::printf("CA file: %s (KELMORA_EXTRA_CA_FILES=%s)\n", addresses->caFile.c_str(),
                addresses->caFile.c_str());
    std::printf("data folder: %s\n", server.dataDir().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
