#include "ServerCheck.h"

#include "FirstUpdateFailure.h"
#include "ServerTrust.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLError.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The address as lines show it: without its user part, so a password never shows.
std::string shown(const std::string& address)
{
    return Foundation::URL::stringWithoutUserInfo(address);
}

// What a request for the server's settings document, the application's first, finds: any HTTP
// answer passes.
ServerCheck::Finding ask(const std::string& server)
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
    ServerCheck::Finding found;
    if (response && !error) {
        found.answered = true;
        return found;
    }
    // A server that answers what is no HTTP at all was reached: it is its answer that fails.
    const bool unreadable = error && error->code() == Foundation::URLErrorBadServerResponse;
    found.cause = unreadable ? std::string(FirstUpdateFailure::UnreadableAnswer)
                  : error    ? error->localizedDescription()
                             : std::string("no answer");
    found.silent = error && error->domain() == Foundation::URLErrorDomain &&
                   error->code() == Foundation::URLErrorTimedOut;
    found.why = "the server " + shown(server) + (unreadable ? " answered, but " : " cannot be reached: ") +
                found.cause + " (asked " + shown(settings) + ")";
    return found;
}

} // namespace

// What the question found, shared between its thread and the main thread.
struct ServerCheck::Outcome {
    mutable std::mutex mutex;
    std::optional<Finding> found;
    std::vector<std::function<void(const Finding&)>> listeners;

    // Keeps what was found and hands it to the listeners waiting, on the main thread.
    void settle(Finding finding)
    {
        std::vector<std::function<void(const Finding&)>> waiting;
        {
            std::lock_guard lock(mutex);
            found = finding;
            waiting = std::move(listeners);
            listeners.clear();
        }
        if (!waiting.empty())
            Dispatch::Queue::main().async([waiting = std::move(waiting), finding = std::move(finding)] {
                for (const auto& listener : waiting)
                    listener(finding);
            });
    }
};

ServerCheck::ServerCheck(std::string server, bool endsOnSilence) : m_outcome(std::make_shared<Outcome>())
{
    // Connections to the server's TLS side wait for its CA until the question has settled it.
    ServerTrust::expectOwnCA(server);
    m_thread = std::thread([server = std::move(server), outcome = m_outcome, endsOnSilence] {
        Finding found = ask(server);
        if (!found.answered) {
            // The application runs on what its home holds without its server, and says nothing
            // of it on the screen: the shell says it once, and has nothing to ask that server for.
            if (!found.silent || !endsOnSilence)
                ServerTrust::forgoOwnCA(server);
            std::fprintf(stderr, "kelmora: %s; the application runs on what its home holds\n",
                         found.why.c_str());
            std::fflush(stderr);
            outcome->settle(std::move(found));
            return;
        }
        outcome->settle(std::move(found));
        if (std::optional<std::string> trusted = ServerTrust::trustOwnCA(server)) {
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

void ServerCheck::whenFound(std::function<void(const Finding&)> found)
{
    std::optional<Finding> already;
    {
        std::lock_guard lock(m_outcome->mutex);
        already = m_outcome->found;
        if (!already)
            m_outcome->listeners.push_back(std::move(found));
    }
    // Through the main queue even then, behind the listeners the question's end has sent there.
    if (already)
        Dispatch::Queue::main().async(
            [found = std::move(found), already = std::move(*already)] { found(already); });
}

std::optional<ServerCheck::Finding> ServerCheck::found() const
{
    std::lock_guard lock(m_outcome->mutex);
    return m_outcome->found;
}
