// What the frames of one web view ask of it and tell it: whether a navigation may start (the
// web view asks its delegate), the start, finish and failure of every frame's load, that a
// frame shows a new page or that its page needs drawing again, that the main frame's page was
// stopped for good, and the settings a new page starts with. Calls come on the main thread and
// never from inside a page's script, so the host may start, stop or evaluate anything from them.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/network/URLRequest.h"
#include "platform/webkit/Page.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace WebKit {

class WebFrame;

// A load that a stop for good ended fails as cancelled (NSURLErrorDomain -999), as any stopped
// load does, so whoever ignores cancellations still does; its error carries the stop's reason
// under this key, so whoever hears it can tell the page was stopped rather than replaced.
inline constexpr const char* PageStoppedReasonErrorKey = "WebKitPageStoppedReason";

// The reason a load's `error` names for the stop that ended it; none for any other failure.
inline std::optional<std::string> pageStoppedReason(const Foundation::ErrorPtr& error)
{
    if (!error)
        return std::nullopt;
    const Foundation::Value& reason = error->userInfo()[PageStoppedReasonErrorKey];
    return reason.isString() ? std::optional<std::string>(reason.stringValue()) : std::nullopt;
}

// Who started a navigation the host is asked about: the page that asked for it (a link, a
// script, a form, an iframe it made), as the frame it is shown in and which of that frame's
// pages it is; no frame when the application asked (a load, a reload,
// going back or forward) or a server redirected. WebFrame::isStartedByOwnMainPage reads it.
struct NavigationStarter {
    std::weak_ptr<const WebFrame> frame;
    uint64_t page = 0;
};

class FrameHost {
public:
    virtual ~FrameHost() = default;

    // Asked before every navigation that would change what a frame shows (and for every
    // iframe a page asks for, even one gone before it loads); false leaves the frame as it is.
    virtual bool frameShouldStartLoad(WebFrame& frame, const Foundation::URLRequestPtr& request,
                                      NavigationType type, const NavigationStarter& starter)
    {
        return true;
    }
    // A page of `frame` asks for a new window for `url` (window.open, a link to "_blank"), which
    // here would become the main frame's next page: whether it may ask now. A web view lets it on
    // a touch of that frame's page (its transient activation), which what it then opens for it
    // uses up.
    virtual bool frameMayOpenNewWindow(WebFrame& frame, const std::string& url) { return true; }
    virtual void frameDidStartLoad(WebFrame& frame) {}
    virtual void frameDidFinishLoad(WebFrame& frame) {}
    virtual void frameDidFailLoad(WebFrame& frame, const Foundation::ErrorPtr& error) {}
    // A navigation that ended before a load of it started, so the host heard no start for it:
    // one to an address nothing here loads, which the host let start (`offered`), or one to a
    // file: address that a page not loaded from a file asked for, refused before the host was
    // asked. Told as a failure of the frame's load unless the host tells them apart.
    virtual void frameDidFailBeforeLoad(WebFrame& frame, const Foundation::ErrorPtr& error, bool offered)
    {
        frameDidFailLoad(frame, error);
    }
    // A page asks the main frame to go to a movie at `url` (known by its address before the load
    // starts, or by its answer's video type once that has come), which the host would play full
    // screen over the application: whether it may now. Asked once for each such navigation, and
    // never for the application's own loads. False leaves the page as it was: a navigation
    // refused by its address ends there, as if the host had refused it; one refused by its
    // answer fails with WebKitErrorFrameLoadInterruptedByPolicyChange.
    // `starter` is who asked for the navigation (as frameShouldStartLoad has it).
    virtual bool frameMayPlayMovie(WebFrame& frame, const std::string& url, const NavigationStarter& starter)
    {
        return true;
    }
    // The main frame navigated to a movie (an answer of a video type, or an address of a movie
    // file): the host plays it; the frame keeps its page and then fails the load with
    // WebKitErrorPlugInWillHandleLoad.
    virtual void framePlaysMovie(WebFrame& frame, const std::string& url) {}
    // The main frame's page was stopped for good with every frame beneath it (its frame tree spent
    // its budget, its own scripts ran away, or someone stopped the frame: WebFrame::stopForGood):
    // it runs no script and takes no navigation a page asks for until the application loads a new
    // page there. `reason` says why, as the page's log line does. Told once for each page the
    // application loads into the frame, after the failure of the frame's load that the stop ended
    // (with PageStoppedReasonErrorKey), and on a later turn than the script that spent the budget.
    virtual void frameDidStopForGood(WebFrame& frame, const std::string& reason) {}
    // The frame shows a new page (its size and picture are new).
    virtual void frameDidCommitPage(WebFrame& frame) {}
    virtual void frameNeedsDisplay(WebFrame& frame) {}
    // The settings every new page of the frame starts with.
    virtual PageSettings pageSettings(const WebFrame& frame) const = 0;
    // How far the frame's page is scrolled in the host's view; a child frame is not scrolled.
    // The one call that comes from inside a page's script: the host only answers it.
    virtual CoreGraphics::Point frameScrollPosition(const WebFrame& frame) const { return {}; }
    // A page's script scrolls the frame's view to `position` (PageClient::pageScrollsTo); from then
    // on frameScrollPosition answers where the view stands. From inside the page's script: the
    // host only notes it, and moves its view on a later turn.
    virtual void frameScrollsTo(WebFrame& frame, CoreGraphics::Point position) {}
    // Whether the frame's page is shown now (its animation frames come only while it is). From
    // inside the page's script too: the host only answers it.
    virtual bool frameIsShown(const WebFrame& frame) const { return true; }
    // Whether a page of the frame may start its video or audio now, inline. From inside the page's
    // script too: the host only answers it.
    virtual bool frameMayPlayMedia(WebFrame& frame) { return true; }
};

} // namespace WebKit
