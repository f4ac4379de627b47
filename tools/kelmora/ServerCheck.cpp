#include "ServerCheck.h"

#include "ServerTrust.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLError.h"

#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// The address as lines show it: without its user part, so a password never shows.
std::string shown(const std::string& address)
{
    return Foundation::URL::stringWithoutUserInfo(address);
}

// Why the server cannot be reached: the failure of a request for its settings document, the
// application's first, which any HTTP answer passes.
struct Unreachable {
    std::string why;
    // It said nothing within the time limit (it took the connection, or the attempt, and went
    // silent), where the application's own requests wait out far longer time-outs.
    bool silent = false;
};

// Nothing when the server answers.
std::optional<Unreachable> unreachable(const std::string& server)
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
    std::string cause = error ? error->localizedDescription() : std::string("no answer");
    bool silent = error && error->domain() == Foundation::URLErrorDomain &&
                  error->code() == Foundation::URLErrorTimedOut;
    return Unreachable{"the server " + shown(server) + " cannot be reached: " + cause + " (asked " +
                           shown(settings) + ")",
                       silent};
}

} // namespace

// What the question found, shared between its thread and the main thread.
struct ServerCheck::Outcome {
    std::mutex mutex;
    // Why a server that said nothing cannot be reached, once found.
    std::optional<std::string> silent;
    std::function<void(const std::string&)> listener;
};

ServerCheck::ServerCheck(std::string server) : m_outcome(std::make_shared<Outcome>())
{
    // Connections to the server's TLS side wait for its CA until the question has settled it.
    ServerTrust::expectOwnCA(server);
    m_thread = std::thread([server = std::move(server), outcome = m_outcome] {
        // The application runs on what its home holds without its server, and says nothing of
        // it on the screen: the shell says it once, and has nothing to ask that server for.
        if (std::optional<Unreachable> problem = unreachable(server)) {
            ServerTrust::forgoOwnCA(server);
            std::fprintf(stderr, "kelmora: %s; the application runs on what its home holds\n",
                         problem->why.c_str());
            std::fflush(stderr);
            // A server that refuses at once fails the application's own requests as quickly, and
            // the jobs hear that from the application, with what its settings address answers.
            if (!problem->silent)
                return;
            std::lock_guard lock(outcome->mutex);
            outcome->silent = problem->why;
            if (outcome->listener)
                Dispatch::Queue::main().async(
                    [listener = std::move(outcome->listener), why = problem->why] { listener(why); });
        } else if (std::optional<std::string> trusted = ServerTrust::trustOwnCA(server)) {
            std::printf("kelmora: server %s (its own CA trusted for TLS at %s alone)\n",
                        shown(server).c_str(), trusted->c_str());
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

void ServerCheck::whenUnreachable(std::function<void(const std::string& why)> unreachable)
{
    std::optional<std::string> found;
    {
        std::lock_guard lock(m_outcome->mutex);
        found = m_outcome->silent;
        if (!found)
            m_outcome->listener = std::move(unreachable);
    }
    if (found)
        unreachable(*found);
}
