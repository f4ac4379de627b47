#include "platform/webkit/detail/FrameCalls.h"

#include "platform/webkit/Page.h"
#include "platform/webkit/detail/CorsPreflight.h"

namespace WebKit {

bool FrameCalls::isShown()
{
    return m_client.pageIsShown(m_page);
}

void FrameCalls::needsDisplay()
{
    m_client.pageNeedsDisplay(m_page);
}

bool FrameCalls::mayPlayMedia()
{
    return m_client.pageMayPlayMedia(m_page);
}

void FrameCalls::scrollTo(CoreGraphics::Point position)
{
    m_client.pageScrollsTo(m_page, position);
}

std::shared_ptr<SessionStorage> FrameCalls::sessionStorage()
{
    return m_client.pageSessionStorage(m_page);
}

int FrameCalls::historyLength()
{
    return m_client.pageHistoryLength(m_page);
}

void FrameCalls::changeHistory(const std::string& url, const std::string& stateJSON, bool replace)
{
    m_client.pageChangesHistory(m_page, url, stateJSON, replace);
}

void FrameCalls::goThroughHistory(int offset)
{
    m_client.pageGoesThroughHistory(m_page, offset);
}

std::shared_ptr<void> FrameCalls::send(const Foundation::URLRequestPtr& request, Say say,
                                       std::function<void(LoadedResource)> done)
{
    return CorsPreflight::send(m_client, m_page, request, std::move(say), std::move(done));
}

LoadedResource FrameCalls::sendNow(const Foundation::URLRequestPtr& request, std::chrono::nanoseconds wait,
                                   const Say& say)
{
    return CorsPreflight::sendNow(m_client, m_page, request, wait, say);
}

} // namespace WebKit
