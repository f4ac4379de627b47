#include "ServerCheck.h"

#include "ServerTrust.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLConnection.h"

#include <cstdio>
#include <optional>
#include <utility>

namespace {

// Why the server cannot be reached (nothing when it answers): the failure of a request for its
// settings document, the application's first, which any HTTP answer passes.
std::optional<std::string> unreachable(const std::string& server)
{
    std::string base = server;
    while (base.ends_with('/'))
        base.pop_back();
    const std::string settings = base + "/data/init.json";
    auto request = Foundation::MutableURLRequest::create(
        Foundation::URL::fromString(settings),
        Foundation::URLRequestCachePolicy::ReloadIgnoringLocalCacheData,
        std::chrono::duration<double>(ServerCheck::AnswerLimit).count());
    request->setHTTPMethod("HEAD");
    Foundation::URLResponsePtr response;
    Foundation::ErrorPtr error;
    Foundation::URLConnection::sendSynchronousRequest(request, &response, &error);
    if (response && !error)
        return std::nullopt;
    return (error ? error->localizedDescription() : std::string("no answer")) + " (asked " + settings +
           "); the application runs on what its home holds";
}

} // namespace

ServerCheck::ServerCheck(std::string server)
{
    // Connections to the server's TLS side wait for its CA until the question has settled it.
    ServerTrust::expectOwnCA(server);
    m_thread = std::thread([server = std::move(server)] {
        // The application runs on what its home holds without its server, and says nothing of
        // it on the screen: the shell says it once, and has nothing to ask that server for.
        if (std::optional<std::string> problem = unreachable(server)) {
            ServerTrust::forgoOwnCA(server);
            std::fprintf(stderr, "kelmora: the server %s cannot be reached: %s\n", server.c_str(),
                         problem->c_str());
            std::fflush(stderr);
        } else if (std::optional<std::string> trusted = ServerTrust::trustOwnCA(server)) {
            std::printf("kelmora: server %s (its own CA trusted for TLS at %s alone)\n", server.c_str(),
                        trusted->c_str());
            std::fflush(stdout);
        }
    });
}

ServerCheck::~ServerCheck()
{
    finish();
}

void ServerCheck::finish()
{
    if (m_thread.joinable())
        m_thread.join();
}
