#include "platform/uikit/TreeDump.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "platform/uikit/detail/JSONValues.h"

#include <algorithm>
#include <cmath>

namespace UIKit {

using CoreGraphics::Rect;
using Foundation::Array;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

double rounded(double v)
{
    return std::round(v * 1000) / 1000;
}

Value rectValue(const Rect& r)
{
    return Array{rounded(r.minX()), rounded(r.minY()), rounded(r.width()), rounded(r.height())};
}

// The controller whose view this is.
std::shared_ptr<ViewController> controllerOf(const View& view)
{
    auto controller = std::dynamic_pointer_cast<ViewController>(view.nextResponder());
    if (controller && controller->isViewLoaded() && controller->view().get() == &view)
        return controller;
    return nullptr;
}

Dictionary describeController(const ViewController& controller)
{
    Dictionary entry{{"class", controller.className()}};
    if (!controller.title().empty())
        entry.set("title", controller.title());
    if (!controller.nibName().empty())
        entry.set("nib", controller.nibName());
    if (auto presented = controller.presentedViewController())
        entry.set("presented", presented->className());
    Dictionary own;
    controller.describe(own);
    entry.merge(own);
    return entry;
}

// The subview indices from the view's window (or topmost ancestor).
std::string pathOf(const View& view)
{
    std::vector<size_t> indices;
    const View* at = &view;
    for (auto up = at->superview(); up; up = up->superview()) {
        const auto& siblings = up->subviews();
        auto it =
            std::find_if(siblings.begin(), siblings.end(), [&](const auto& s) { return s.get() == at; });
        indices.push_back(size_t(it - siblings.begin()));
        at = up.get();
    }
    std::string path;
    for (auto it = indices.rbegin(); it != indices.rend(); ++it)
        path.append(path.empty() ? "" : "/").append(std::to_string(*it));
    return path;
}

// The views of the windows whose visible part lies on the screen, in paint order (back to
// front), with what is needed to tell which of them are hidden behind others: a view is out of
// sight when something painted after it, outside its own subtree (a later sibling's subtree, a
// view over the splash, a later window), is fully opaque and holds its whole visible part.
// Translucent covers (a dimmed screen behind an alert) and covers of only a part leave it seen.
class Sightings {
public:
    explicit Sightings(const std::vector<std::shared_ptr<Window>>& windows)
    {
        for (const auto& window : windows)
            collect(window, *window, 1);
        for (size_t i = 0; i < m_seen.size(); ++i)
            if (m_seen[i].opaque)
                m_covers.push_back(i);
    }

    size_t size() const { return m_seen.size(); }
    const std::shared_ptr<View>& view(size_t i) const { return m_seen[i].view; }
    bool isCovered(size_t i) const
    {
        const Seen& seen = m_seen[i];
        auto first = std::lower_bound(m_covers.begin(), m_covers.end(), seen.subtreeEnd);
        return std::any_of(first, m_covers.end(),
                           [&](size_t cover) { return m_seen[cover].onScreen.contains(seen.onScreen); });
    }

private:
    struct Seen {
        std::shared_ptr<View> view;
        Rect onScreen;
        size_t subtreeEnd = 0; // the index after the last view of its subtree
        bool opaque = false;
    };

    void collect(const std::shared_ptr<View>& view, const Window& window, double alphaAbove)
    {
        if (view->isHidden() || view->alpha() <= 0)
            return;
        double alpha = alphaAbove * view->alpha();
        std::optional<Rect> visible = TreeDump::visibleRect(*view);
        size_t at = m_seen.size();
        if (visible) {
            const auto& background = view->backgroundColor();
            m_seen.push_back({view, window.convertRectToWindow(*visible, nullptr), 0,
                              alpha >= 1 && background && background->alpha() >= 1});
        }
        for (const auto& subview : view->subviews())
            collect(subview, window, alpha);
        if (visible)
            m_seen[at].subtreeEnd = m_seen.size();
    }

    std::vector<Seen> m_seen;
    std::vector<size_t> m_covers; // the indices of the opaque ones, in order
};

} // namespace

Dictionary TreeDump::facts(const View& view)
{
    Dictionary facts;
    view.describe(facts);
    return facts;
}

Dictionary TreeDump::describeView(const View& view)
{
    Dictionary entry{{"class", view.className()}};
    if (auto nib = Nib::nibNameOfObject(view); !nib.empty())
        entry.set("nib", nib);
    auto window = dynamic_cast<const Window*>(&view);
    entry.set("frame", rectValue(window ? view.frame() : view.convertRectToView(view.bounds(), nullptr)));
    entry.set("alpha", rounded(view.alpha()));
    entry.set("hidden", view.isHidden());
    if (view.tag() != 0)
        entry.set("tag", view.tag());
    if (!view.accessibilityLabel().empty())
        entry.set("accessibilityLabel", view.accessibilityLabel());
    if (view.backgroundColor())
        entry.set("backgroundColor", view.backgroundColor()->description());
    if (window) {
        entry.set("level", window->windowLevel());
        entry.set("key", window->isKeyWindow());
    }
    entry.merge(facts(view));
    if (auto controller = controllerOf(view))
        entry.set("controller", describeController(*controller));
    if (!view.subviews().empty()) {
        Array subviews;
        subviews.reserve(view.subviews().size());
        for (const auto& subview : view.subviews())
            subviews.push_back(describeView(*subview));
        entry.set("subviews", std::move(subviews));
    }
    return entry;
}

Dictionary TreeDump::dump(const std::shared_ptr<Window>& window)
{
    Foundation::checkMainThread();
    auto application = Application::sharedApplication();
    auto screen = Screen::mainScreen();
    Dictionary dump{
        {"screen", Dictionary{{"width", screen->bounds().width()},
                              {"height", screen->bounds().height()},
                              {"scale", screen->scale()}}},
        {"orientation", application->statusBarOrientation()},
        {"statusBar", Dictionary{{"hidden", application->isStatusBarHidden()},
                                 {"frame", rectValue(application->statusBarFrame())}}},
    };
    auto windows = Painter::shownWindows(window);
    Array windowEntries;
    Value firstResponder;
    for (size_t i = 0; i < windows.size(); ++i) {
        windows[i]->layoutIfPending();
        windowEntries.push_back(describeView(*windows[i]));
        auto responder = windows[i]->firstResponder();
        auto view = std::dynamic_pointer_cast<View>(responder);
        if (auto controller = std::dynamic_pointer_cast<ViewController>(responder);
            controller && controller->isViewLoaded())
            view = controller->view();
        if (responder && (firstResponder.isNull() || windows[i]->isKeyWindow()))
            firstResponder = Dictionary{{"class", responder->className()},
                                        {"window", int64_t(i)},
                                        {"path", view ? pathOf(*view) : std::string()}};
    }
    dump.set("windows", std::move(windowEntries));
    Array alerts;
    Sightings sightings(windows);
    for (size_t i = 0; i < sightings.size(); ++i) {
        Dictionary said = facts(*sightings.view(i));
        if (const Value* alert = said.find("alert"))
            alerts.push_back(*alert);
    }
    dump.set("alerts", std::move(alerts));
    dump.set("firstResponder", firstResponder);
    return dump;
}

std::string TreeDump::json(const Value& value)
{
    return detail::jsonFromValue(value).dump(2, ' ', false, detail::Json::error_handler_t::replace) + "\n";
}

std::optional<Rect> TreeDump::visibleRect(const View& view)
{
    Rect visible = view.bounds();
    const View* at = &view;
    for (;;) {
        if (at->isHidden() || at->alpha() <= 0)
            return std::nullopt;
        auto up = at->superview();
        if (!up)
            break;
        // Into the superview's space, cut by it when it clips.
        visible = at->convertRectToView(visible, up);
        if (up->clipsToBounds() || !up->superview())
            visible = visible.intersection(up->bounds());
        if (visible.isEmpty())
            return std::nullopt;
        at = up.get();
    }
    // Only what is in a window is on the screen, and only the part of it on the screen.
    const auto* window = dynamic_cast<const Window*>(at);
    if (!window || visible.isEmpty())
        return std::nullopt;
    Rect inScreen = window->convertRectToWindow(visible, nullptr);
    Rect onScreen = inScreen.intersection(Screen::mainScreen()->bounds());
    if (onScreen.isEmpty())
        return std::nullopt;
    return onScreen == inScreen ? visible : window->convertRectFromWindow(onScreen, nullptr);
}

std::vector<std::shared_ptr<View>> TreeDump::visibleViews(const std::shared_ptr<Window>& window)
{
    auto windows = Painter::shownWindows(window);
    for (const auto& shown : windows)
        shown->layoutIfPending();
    Sightings sightings(windows);
    std::vector<std::shared_ptr<View>> views;
    for (size_t i = sightings.size(); i-- > 0;)
        if (!sightings.isCovered(i))
            views.push_back(sightings.view(i));
    return views;
}

std::vector<std::shared_ptr<View>> TreeDump::viewsShowingText(const std::shared_ptr<Window>& window,
                                                              std::string_view text)
{
    auto windows = Painter::shownWindows(window);
    for (const auto& shown : windows)
        shown->layoutIfPending();
    Sightings sightings(windows);
    std::vector<std::shared_ptr<View>> found;
    for (size_t i = sightings.size(); i-- > 0;) {
        Dictionary said = facts(*sightings.view(i));
        if (const std::string* shown = said["text"].asString();
            shown && shown->find(text) != std::string::npos && !sightings.isCovered(i))
            found.push_back(sightings.view(i));
    }
    return found;
}

} // namespace UIKit
