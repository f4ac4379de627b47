// What a frame's page asks of the view it shows in, handed to the frame's host: whether it is
// shown (its animation frames), its scrolling (the main frame's alone: a child frame's page does
// not scroll), and whether its media may start playing.
#include "platform/webkit/FrameHost.h"
#include "platform/webkit/WebFrame.h"

namespace WebKit {

bool WebFrame::pageIsShown(Page& page)
{
    return isCurrent(page) && m_host && !isStoppedForGood() && m_host->frameIsShown(*this);
}

void WebFrame::pageScrollsTo(Page& page, CoreGraphics::Point position)
{
    if (isCurrent(page) && isMainFrame() && m_host)
        m_host->frameScrollsTo(*this, position);
}

bool WebFrame::pageMayPlayMedia(Page& page)
{
    return isCurrent(page) && m_host && !isStoppedForGood() && m_host->frameMayPlayMedia(*this);
}

} // namespace WebKit
