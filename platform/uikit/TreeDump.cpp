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
        path += (path.empty() ? "" : "/") + std::to_string(*it);
    return path;
}

// Every view of the subtree that can be seen, back to front.
void collectVisible(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& out)
{
    if (view->isHidden() || view->alpha() <= 0)
        return;
    if (TreeDump::visibleRect(*view))
        out.push_back(view);
    for (const auto& subview : view->subviews())
        collectVisible(subview, out);
}

std::vector<std::shared_ptr<View>> visibleIn(const std::vector<std::shared_ptr<Window>>& windows)
{
    std::vector<std::shared_ptr<View>> views;
    for (const auto& window : windows)
        collectVisible(window, views);
    return views;
}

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
    for (const auto& view : visibleIn(windows)) {
        Dictionary said = facts(*view);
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
    // Only what is in a window is on the screen.
    if (dynamic_cast<const Window*>(at) == nullptr || visible.isEmpty())
        return std::nullopt;
    return visible;
}

std::vector<std::shared_ptr<View>> TreeDump::visibleViews(const std::shared_ptr<Window>& window)
{
    auto windows = Painter::shownWindows(window);
    for (const auto& shown : windows)
        shown->layoutIfPending();
    auto views = visibleIn(windows);
    std::reverse(views.begin(), views.end());
    return views;
}

std::vector<std::shared_ptr<View>> TreeDump::viewsShowingText(const std::shared_ptr<Window>& window,
                                                              std::string_view text)
{
    std::vector<std::shared_ptr<View>> found;
    for (const auto& view : visibleViews(window)) {
        Dictionary said = facts(*view);
        if (const std::string* shown = said["text"].asString();
            shown && shown->find(text) != std::string::npos)
            found.push_back(view);
    }
    return found;
}

} // namespace UIKit
