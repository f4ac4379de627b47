// What a frame does for the requests its page's script sends (XMLHttpRequest) and for its
// sessionStorage: the frame's part of PageClient beside its loads (WebFrame.cpp).
#include "platform/webkit/WebFrame.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLError.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/SessionStorage.h"

#include <algorithm>

namespace WebKit {

using Foundation::URLRequestPtr;

namespace {

// What a request costs the tree's loads: what it sent and what came back.
size_t requestBytes(const URLRequestPtr& request, const LoadedResource& answer)
{
    auto body = request->httpBody();
    return answer.body.size() + (body ? body->length() : 0);
}

} // namespace

void WebFrame::FetchLine::start(const std::string& host, std::function<void()> fetch)
{
    if (host.empty()) {
        fetch();
        return;
    }
    int& underWay = m_underWay[host];
    if (underWay >= FetchesPerHost) {
        m_waiting.emplace_back(host, std::move(fetch));
        return;
    }
    ++underWay;
    fetch();
}

void WebFrame::FetchLine::ended(const std::string& host)
{
    auto it = m_underWay.find(host);
    if (host.empty() || it == m_underWay.end())
        return;
    --it->second;
    // The first that waits for this host takes its place.
    auto next = std::find_if(m_waiting.begin(), m_waiting.end(),
                             [&](const auto& waiting) { return waiting.first == host; });
    if (next == m_waiting.end()) {
        if (it->second <= 0)
            m_underWay.erase(it);
        return;
    }
    auto fetch = std::move(next->second);
    m_waiting.erase(next);
    ++it->second;
    fetch();
}

void WebFrame::FetchLine::clear()
{
    m_underWay.clear();
    m_waiting.clear();
}

URLRequestPtr WebFrame::requestToSend(Page& page, const URLRequestPtr& request, Foundation::ErrorPtr& refusal)
{
    auto url = request ? request->url() : std::nullopt;
    auto made = url ? requestFrom(page, url->absoluteString()) : nullptr;
    if (!made || url->isFileURL() || !Loader::canLoad(made)) {
        refusal = Foundation::urlError(Foundation::URLErrorUnsupportedURL, url);
        return nullptr;
    }
    // The tree's requests: so many at once, and so many within the window.
    auto top = root();
    const PageLimits limits = m_host->pageSettings(*this).limits;
    const double now = Foundation::Clock::monotonic();
    const double window = std::chrono::duration<double>(limits.requestWindow).count();
    while (!top->m_requestsSent.empty() && now - top->m_requestsSent.front() >= window)
        top->m_requestsSent.pop_front();
    std::string bound;
    if (top->m_requestsUnderWay >= limits.requestsAtATime)
        bound = Foundation::format("%d are under way", limits.requestsAtATime);
    else if (int(top->m_requestsSent.size()) >= limits.requestsPerWindow)
        bound = Foundation::format("%d were sent within %g s", limits.requestsPerWindow, window);
    if (!bound.empty()) {
        logOncePerPage("requests", Foundation::format(
                                       "Page %s: its pages' requests (XMLHttpRequest) are refused "
                                       "while %s",
                                       top->m_page ? top->m_page->document().url() : std::string(), bound));
        refusal = Foundation::urlError(Foundation::URLErrorResourceUnavailable, url);
        return nullptr;
    }
    top->m_requestsSent.push_back(now);
    auto sent = made->mutableCopy();
    sent->setHTTPMethod(request->httpMethod());
    for (const auto& [name, value] : request->headerFields())
        sent->setValue(value, name);
    sent->setHTTPBody(request->httpBody());
    sent->setHTTPShouldHandleCookies(request->httpShouldHandleCookies());
    return sent;
}

std::shared_ptr<void> WebFrame::pageSendsRequest(Page& page, const URLRequestPtr& request,
                                                 std::function<void(LoadedResource)> done)
{
    if (!isCurrent(page) || !m_host)
        return nullptr;
    auto onThisPage = [weak = weakSelf<WebFrame>(), generation = m_pageGeneration](auto work) {
        return [weak, generation, work = std::move(work)](auto&&... arguments) mutable {
            auto frame = weak.lock();
            if (frame && frame->m_pageGeneration == generation)
                work(*frame, std::forward<decltype(arguments)>(arguments)...);
        };
    };
    Foundation::ErrorPtr refusal;
    auto sent = requestToSend(page, request, refusal);
    if (!sent) {
        LoadedResource failed;
        failed.error = refusal;
        Dispatch::Queue::main().async(
            onThisPage([done, failed = std::move(failed)](WebFrame&) mutable { done(std::move(failed)); }));
        return nullptr;
    }
    // Counted under way until its answer is in or it is cancelled (its completion goes).
    auto top = root();
    ++top->m_requestsUnderWay;
    std::shared_ptr<void> underWay(nullptr, [weakTop = top->weakSelf<WebFrame>()](void*) {
        if (auto frame = weakTop.lock())
            --frame->m_requestsUnderWay;
    });
    // Its answer counts in the tree's loads as it comes, as the page's other loads do.
    auto counted = std::make_shared<size_t>(0);
    auto loader = std::make_shared<std::weak_ptr<Loader>>();
    auto started = Loader::start(
        sent, onThisPage([done, loader, sent, underWay, counted](WebFrame& frame, LoadedResource answer) {
            std::erase(frame.m_fetches, loader->lock());
            frame.treeBudget()->loaded(requestBytes(sent, answer) - std::min(*counted, answer.body.size()));
            done(std::move(answer));
        }),
        {}, loadLimits());
    started->setReceived(onThisPage([counted](WebFrame& frame, size_t bytes) {
        *counted += bytes;
        frame.treeBudget()->loaded(bytes);
    }));
    *loader = started;
    m_fetches.push_back(started);
    // Letting go of the handle cancels the request.
    return std::shared_ptr<void>(nullptr, [weak = weakSelf<WebFrame>(), loader](void*) {
        auto started = loader->lock();
        if (!started)
            return;
        started->cancel();
        if (auto frame = weak.lock())
            std::erase(frame->m_fetches, started);
    });
}

LoadedResource WebFrame::pageSendsRequestNow(Page& page, const URLRequestPtr& request,
                                             std::chrono::nanoseconds wait)
{
    LoadedResource answer;
    if (!isCurrent(page) || !m_host) {
        answer.error =
            Foundation::urlError(Foundation::URLErrorCancelled, request ? request->url() : std::nullopt);
        return answer;
    }
    auto sent = requestToSend(page, request, answer.error);
    if (!sent)
        return answer;
    auto top = root();
    ++top->m_requestsUnderWay;
    answer = Loader::loadNow(sent, {}, loadLimits(), wait);
    --top->m_requestsUnderWay;
    treeBudget()->loaded(requestBytes(sent, answer));
    return answer;
}

std::shared_ptr<SessionStorage> WebFrame::pageSessionStorage(Page& page)
{
    auto top = root();
    if (!top->m_sessionStorage)
        top->m_sessionStorage = std::make_shared<SessionStorage>();
    return top->m_sessionStorage;
}

} // namespace WebKit
