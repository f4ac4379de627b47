// The frame tree's side of a frame: the budget its pages draw on (the main frame's, made for each
// page the application loads there) and the bounds its frames keep (the frames the tree makes,
// the documents a frame loads without a touch), and a stop for good: how it spreads down the tree,
// is said once, and how a stopped page gives back what it held (WebFrame.h).
#include "platform/webkit/WebFrame.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/system/ProcessUsage.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/FrameHost.h"

#include <algorithm>

namespace WebKit {

namespace {

// Why a frame's page was stopped along with the page around it.
constexpr const char* StoppedWithItsParent = "the page it is framed in was stopped";

// The start of a request's address, as a refusal names it.
std::string shortAddress(const Foundation::URLRequestPtr& request)
{
    auto url = request ? request->url() : std::nullopt;
    return url ? url->absoluteString().substr(0, 80) : std::string();
}

} // namespace

std::shared_ptr<FrameTreeBudget> WebFrame::treeBudget()
{
    auto top = root();
    if (top.get() != this)
        return top->treeBudget();
    if (!m_treeBudget) {
        PageLimits limits = m_host ? m_host->pageSettings(*this).limits : PageLimits{};
        auto made = std::make_shared<std::weak_ptr<FrameTreeBudget>>();
        auto weak = weakSelf<WebFrame>();
        FrameTreeBudget::Tree tree;
        tree.stop = [weak, made](const std::string& reason) {
            // On a later turn: this comes from inside a page's script as it stops. Meanwhile no
            // page of the tree runs a script: the budget is spent.
            Dispatch::Queue::main().async([weak, made, reason] {
                auto frame = weak.lock();
                if (frame && frame->m_treeBudget && frame->m_treeBudget == made->lock())
                    frame->stopForGood(reason);
            });
        };
        tree.memory = [weak] {
            auto frame = weak.lock();
            return frame ? frame->memoryBelow() : size_t(0);
        };
        tree.name = [weak] {
            auto frame = weak.lock();
            return "Page " + (frame && frame->m_page ? frame->m_page->addressForLog() : std::string());
        };
        m_treeBudget = std::make_shared<FrameTreeBudget>(limits.tree, std::move(tree));
        *made = m_treeBudget;
    }
    return m_treeBudget;
}

size_t WebFrame::memoryBelow() const
{
    size_t held = m_page ? m_page->memoryBytes() : 0;
    for (const auto& child : m_children)
        held += child.frame->memoryBelow();
    return held;
}

std::unique_ptr<Page> WebFrame::makePage()
{
    PageSettings settings = m_host->pageSettings(*this);
    // No page of a tree holds more than the tree may hold together.
    settings.limits.script.memoryBytes =
        std::min(settings.limits.script.memoryBytes, settings.limits.tree.memoryBytes);
    return std::make_unique<Page>(*this, std::move(settings), treeBudget());
}

void WebFrame::stopForGood(const std::string& reason)
{
    Foundation::checkMainThread();
    stopHere(reason, true);
}

void WebFrame::stopHere(const std::string& reason, bool top)
{
    auto keep = weakSelf<WebFrame>().lock();
    m_stopped = true;
    ++m_scheduleGeneration;
    // The page's scripts stop first, the stop said under the page's own address: the host that
    // hears of the loads the stop ends may load another page here at once (an ad closing on its
    // failure shows an empty page), and that page is not stopped.
    if (m_page)
        m_page->stopScripts(reason, top);
    const uint64_t page = m_pageGeneration;
    stopAll(true, reason);
    if (m_pageGeneration != page && !m_stopped)
        return;
    // The frames below are stopped with it, without a word each: the stop is this frame's, said
    // once. Then they go, and the page gives back all but its picture.
    for (const auto& child : childFrames())
        child->stopHere(StoppedWithItsParent, false);
    if (!top)
        return;
    releaseStoppedPage();
    tellStoppedForGood(reason);
}

void WebFrame::releaseStoppedPage()
{
    if (!m_page || !m_host || m_showsStoppedPage)
        return;
    auto keep = self<WebFrame>();
    dropChildrenAndFetches();
    // The main frame's page keeps what it showed (child frames' pages are not drawn); the new
    // page holds that picture, the old one's address and title, and no script runs in it.
    auto picture = isMainFrame() ? m_page->picture() : nullptr;
    auto shell = std::make_unique<Page>(*this, m_host->pageSettings(*this));
    shell->stopScripts(m_page->scriptsStoppedReason(), false);
    shell->showPicture(std::move(picture));
    std::string title = m_page->document().title();
    std::string url = m_page->document().url();
    ++m_pageGeneration;
    std::exchange(m_page, std::move(shell)).reset();
    m_showsStoppedPage = true;
    // A load under way ends with the new page's: the old one's pictures and frames are gone.
    m_pageLoaded = false;
    m_pendingChildren = 0;
    m_page->load(title.empty() ? "" : "<title>" + Foundation::escapingHTML(title) + "</title>", url);
    // What the old page held goes back to the system, not only to the allocator.
    System::returnFreedMemorySoon();
    if (m_host)
        m_host->frameNeedsDisplay(*this);
}

void WebFrame::tellStoppedForGood(const std::string& reason)
{
    // Only the main frame's stop is the host's news, and only while the page stopped is its page:
    // not once the application loads another there (from inside its news of a cancelled load, or
    // before the later turn on which a page's own stop is told).
    // Told once a stop, whichever way it came first (the page's own, or its tree's).
    if (std::exchange(m_stopTold, true))
        return;
    const bool replaced = !m_stopped || (m_provisional && !m_provisional->fromPage);
    if (isMainFrame() && !replaced && m_host)
        m_host->frameDidStopForGood(*this, reason);
}

bool WebFrame::isStoppedForGood() const
{
    if (m_stopped)
        return true;
    auto up = parent();
    return up && up->isStoppedForGood();
}

bool WebFrame::mayBecomeFrame(const Foundation::URLRequestPtr& request)
{
    if (isMainFrame() || m_countedInTree)
        return true;
    if (treeBudget()->mayMakeFrame()) {
        m_countedInTree = true;
        return true;
    }
    refuseFrame(request);
    return false;
}

void WebFrame::refuseFrame(const Foundation::URLRequestPtr& request)
{
    logOncePerPage("frames",
                   Foundation::format("Refused to load %@ in a new frame: the pages of this web view "
                                      "made %d frames (further refusals on this page are not "
                                      "logged)",
                                      shortAddress(request), treeBudget()->frameBound()));
}

bool WebFrame::mayLoadWithoutTouch(const Navigation& navigation)
{
    const PageLimits limits = m_host ? m_host->pageSettings(*this).limits : PageLimits{};
    const double now = Foundation::Clock::monotonic();
    const double window = std::chrono::duration<double>(limits.loadWindow).count();
    while (!m_pageLoads.empty() && m_pageLoads.front() <= now - window)
        m_pageLoads.pop_front();
    if (m_pageLoads.size() < size_t(std::max(limits.loadsWithoutTouch, 0)))
        return true;
    auto starter = navigation.starter.frame.lock();
    if (starter && starter->hasTransientActivation())
        return true;
    logOncePerPage(
        "loads without a touch",
        Foundation::format("Refused to load %@ in a frame: its pages loaded %d documents there within "
                           "%g s without a touch (further refusals on this page are not logged)",
                           shortAddress(navigation.source.request), limits.loadsWithoutTouch, window));
    return false;
}

void WebFrame::stopWithPage()
{
    auto keep = self<WebFrame>();
    const std::string reason = m_page ? m_page->scriptsStoppedReason() : std::string();
    if (m_state == State::Provisional && m_provisional && m_provisional->fromPage)
        stopAll(true, reason);
    for (const auto& child : childFrames())
        child->stopHere(StoppedWithItsParent, false);
    if (m_page && m_page->scriptsStopped())
        releaseStoppedPage();
    tellStoppedForGood(reason);
}

} // namespace WebKit
