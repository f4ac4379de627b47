// What a page's script bindings ask of the page they run in: its document and settings, the
// address rules, everything that leaves the page (navigations, console lines), the markup
// services behind innerHTML, document.write and the selectors, the layout's boxes and the
// timers on the main run loop. The page implements it; the bindings never reach further (what
// some families ask of the page's frame is FrameCalls).
#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/webkit/Page.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CoreGraphics {
class Image;
}

namespace WebKit {

class DocumentFragment;
class Node;
class WindowProxies;

class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    virtual Document& document() = 0;
    virtual const PageSettings& settings() const = 0;

    // `url` made absolute against the document's address, with what an address may not hold
    // escaped as a browser does; nothing when it still is no URL.
    virtual std::optional<std::string> resolve(std::string_view url) const = 0;
    // A navigation the page asks for (`url` as script gave it); unresolvable ones are dropped.
    virtual void navigate(std::string_view url, NavigationType type, bool replace, bool newWindow) = 0;
    // A window above the page's, as its script reaches it (`parent`, `top`): the windows of the page
    // of the frame `levels` up (as many as there are: the main frame's), how many frames up that is,
    // and whether it has the page's origin. No windows in the main frame, or in a frame out of its
    // tree: the page's window is its own.
    struct WindowAbove {
        WindowProxies* windows = nullptr;
        int levels = 0;
        bool sameOrigin = false;
    };
    virtual WindowAbove windowAbove(int levels) = 0;
    // Script set the location of the window `levels` above, of another origin, which must still be
    // `target`'s: its frame is asked to go to `url` (as script gave it), for this page.
    virtual void navigateWindowAbove(int levels, const WindowProxies& target, std::string_view url,
                                     bool replace) = 0;
    // The default action of a click that no listener prevented (link, form submission).
    virtual void activate(Element& target, NavigationType type) = 0;
    virtual void console(std::string_view level, std::string_view text) = 0;
    // A line about what the page asked for, through the page's repeated-line limiter (Page::logPageLine).
    virtual void logPageLine(std::string_view line) = 0;

    // document.write: markup for the parser at the running script; false when no parser
    // script runs (the write is dropped).
    virtual bool write(std::string_view markup) = 0;
    // The script element whose code runs now, or null.
    virtual Element* currentScript() const = 0;
    // Markup parsed as the content of `context`; scripts in it never run. Null when the parse
    // was cut off (past the parser's working memory or the running script's time).
    virtual std::shared_ptr<DocumentFragment> parseFragment(Element& context, std::string_view markup) = 0;
    virtual std::string serialize(const Node& node, bool outer) = 0;
    // Elements under `root` (not `root` itself) matching `selectors`, in document order;
    // `all` false stops at the first.
    virtual std::vector<Element*> select(const Node& root, std::string_view selectors, bool all) = 0;
    // From the layout at the viewport's width (made again when the document changed): the element
    // at a point of the document (hit testing), null for none; the size of what is laid out.
    virtual Element* elementAt(CoreGraphics::Point point) = 0;
    virtual CoreGraphics::Size contentSize() = 0;
    // The element's box from the layout at the viewport's width.
    virtual std::optional<CoreGraphics::Rect> frameOf(const Element& element) = 0;
    // Its padding box, none for an element that is laid out inline or takes no room.
    virtual std::optional<CoreGraphics::Rect> clientBoxOf(const Element& element) = 0;
    // Its box as the page shows it, through the transforms it is drawn with (Layout::shownBoxOf):
    // what getBoundingClientRect measures.
    virtual std::optional<CoreGraphics::Rect> shownBoxOf(const Element& element) = 0;
    // getComputedStyle: every property of the element's computed style, CSS name and value (each
    // value empty for an element out of the document, which has no style).
    virtual std::vector<std::pair<std::string, std::string>> computedStyle(const Element& element) = 0;
    // A computed value its box decides ("transform": its matrix; "transform-origin": in pixels),
    // the page laid out for it as browsers do when such a value is read.
    virtual std::string boxDependentStyle(const Element& element, std::string_view property) = 0;
    // How far the page is scrolled in its view (PageClient::pageScrollPosition).
    virtual CoreGraphics::Point scrollPosition() = 0;
    // The own size of the picture an <img> element shows, in CSS pixels; none while it has none.
    virtual std::optional<CoreGraphics::Size> naturalSizeOf(const Element& image) = 0;
    // The pixels of the picture at an absolute address (an img's src, a video's poster) at its own
    // size, made now for a canvas to draw from; null while the page has none.
    virtual std::shared_ptr<const CoreGraphics::Image> fullSizePixels(const std::string& url) = 0;

    // Timers on the main run loop; the bindings' runTimer(id) is called when one is due.
    // False when the page may have no more live timers (the timer is not made).
    virtual bool startTimer(int id, double seconds, bool repeats) = 0;
    virtual void cancelTimer(int id) = 0;

    // A form's submission as its submit() method asks for it (no submit event, no submitter).
    virtual void submitForm(Element& form) = 0;
    // document.cookie: the cookies script may read for the document, "name=value; ..."; and
    // one cookie line script sets.
    virtual std::string cookies() = 0;
    virtual void setCookie(std::string_view line) = 0;
};

} // namespace WebKit
