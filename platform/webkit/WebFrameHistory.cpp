// A frame's history as its page's script asks for it (history.pushState, replaceState, length,
// back, forward, go) and as the application moves through it: the main frame's BackForwardList
// holds the entries a page adds for itself, marked with that page's number in the frame, and a
// move between two entries of the page shown moves within it.
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/FrameHost.h"
#include "platform/webkit/WebFrame.h"

namespace WebKit {

int WebFrame::pageHistoryLength(Page& page)
{
    if (!isCurrent(page))
        return 1;
    return int(root()->m_history.count());
}

void WebFrame::pageChangesHistory(Page& page, const std::string& url, const std::string& stateJSON,
                                  bool replace)
{
    if (!isCurrent(page))
        return;
    // The page's address is what a reload loads and what the view's request names from now on.
    if (m_committed.request) {
        auto request = m_committed.request->mutableCopy();
        request->setURL(Foundation::URL::fromString(url));
        m_committed.request = request->copy();
    }
    if (!isMainFrame() || !m_history.currentItem())
        return;
    // The current entry is the page shown's: its own from now on, as the one it adds is.
    BackForwardList::Item* current = m_history.currentItem();
    current->page = m_pageGeneration;
    BackForwardList::Item item = m_committed;
    item.page = m_pageGeneration;
    item.state = stateJSON;
    if (replace)
        *current = std::move(item);
    else
        m_history.add(std::move(item));
}

void WebFrame::pageGoesThroughHistory(Page& page, int offset)
{
    // Only the main frame's page moves through the entries: a frame's script never moves the page
    // around it this way.
    if (!isCurrent(page) || !isMainFrame() || !m_host || isStoppedForGood())
        return;
    // Never inside a run of the page's timers: the move may replace the page.
    Dispatch::Queue::main().async([weak = weakSelf<WebFrame>(), generation = m_pageGeneration,
                                   schedule = m_scheduleGeneration, offset, starter = pageStarter(),
                                   mayReadFiles = pageCameFromFile()] {
        auto frame = weak.lock();
        if (!frame || generation != frame->m_pageGeneration || schedule != frame->m_scheduleGeneration ||
            !frame->m_host || frame->isStoppedForGood())
            return;
        if (frame->goWithinPage(offset))
            return;
        const BackForwardList::Item* item = frame->m_history.itemAtOffset(offset);
        if (!item)
            return;
        Navigation navigation;
        navigation.source = *item;
        navigation.type = NavigationType::BackForward;
        navigation.history = HistoryChange::Keep;
        navigation.historyOffset = offset;
        navigation.fromPage = true;
        navigation.mayReadFiles = mayReadFiles;
        navigation.starter = starter;
        frame->navigate(std::move(navigation));
    });
}

bool WebFrame::goWithinPage(int offset)
{
    const BackForwardList::Item* item = m_history.itemAtOffset(offset);
    const BackForwardList::Item* current = m_history.itemAtOffset(0);
    if (!m_page || offset == 0 || !item || !current || item->page == 0 || item->page != m_pageGeneration ||
        current->page != m_pageGeneration || isStoppedForGood())
        return false;
    BackForwardList::Item target = *item;
    m_history.moveBy(offset);
    auto url = target.request ? target.request->url() : std::nullopt;
    if (url)
        m_page->document().setURL(url->absoluteString());
    m_committed.request = target.request;
    m_page->historyMoved(target.state);
    return true;
}

} // namespace WebKit
