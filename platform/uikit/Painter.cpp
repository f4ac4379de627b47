#include "platform/uikit/Painter.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/graphics/Path.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/StringDrawing.h"
#include "platform/uikit/Window.h"

#include <algorithm>
#include <optional>

namespace UIKit {

using CoreGraphics::Context;
using CoreGraphics::Path;
using CoreGraphics::Rect;

namespace {

// The view's outline: its bounds, rounded by the layer's corner radius.
Path outline(const Rect& bounds, double cornerRadius)
{
    double radius = std::min({cornerRadius, bounds.width() / 2, bounds.height() / 2});
    return radius > 0 ? Path::withRoundedRect(bounds, radius, radius) : Path::withRect(bounds);
}

// Keeps the context current while the views draw, and takes it away again.
class CurrentContext {
public:
    explicit CurrentContext(std::shared_ptr<Context> context) { GraphicsPushContext(std::move(context)); }
    ~CurrentContext() { GraphicsPopContext(); }
    CurrentContext(const CurrentContext&) = delete;
    CurrentContext& operator=(const CurrentContext&) = delete;
};

// The status bar's clock format, made once and kept while the current locale and the local
// time zone stay what it was made with: building an ICU formatter costs more than the rest of
// the status bar, and the bar is painted with every picture.
Foundation::DateFormatter& statusBarClock()
{
    static Foundation::NoDestructor<std::optional<Foundation::DateFormatter>> s_clock;
    auto& clock = *s_clock;
    if (!clock || clock->localeIdentifier() != Foundation::Locale::currentLocaleIdentifier() ||
        !(clock->timeZone() == Foundation::TimeZone::local()))
        clock.emplace("H:mm");
    return *clock;
}

} // namespace

std::vector<std::shared_ptr<Window>> Painter::shownWindows(std::shared_ptr<Window> window)
{
    if (!window) {
        // The screen: every visible window. The key window may stand above the application's
        // and cover them only in part (an alert's takes the key role over a dimmed screen).
        if (!Application::sharedApplication()->keyWindow())
            return {};
        return Application::sharedApplication()->windows();
    }
    std::vector<std::shared_ptr<Window>> shown{window};
    auto visible = Application::sharedApplication()->windows();
    auto at = std::find(visible.begin(), visible.end(), window);
    for (auto it = visible.begin(); it != visible.end(); ++it) {
        bool above = at != visible.end() ? it > at : (*it)->windowLevel() > window->windowLevel();
        if (above)
            shown.push_back(*it);
    }
    return shown;
}

std::shared_ptr<Context> Painter::renderScreen(const std::shared_ptr<Window>& window)
{
    Foundation::checkMainThread();
    auto windows = shownWindows(window);
    if (windows.empty())
        return nullptr;
    auto screen = Screen::mainScreen();
    auto context = Context::create(screen->bounds().size, screen->scale(), true);
    if (!context)
        return nullptr;
    // The status bar stands at its own level: windows at that level or above (the SDKs' overlay
    // windows, alerts) cover it, as windows made after the status bar's own do.
    bool statusBar = !Application::sharedApplication()->isStatusBarHidden();
    for (const auto& shown : windows) {
        if (statusBar && shown->windowLevel() >= WindowLevelStatusBar) {
            paintStatusBar(context);
            statusBar = false;
        }
        shown->layoutIfPending();
        paintView(context, *shown);
    }
    if (statusBar)
        paintStatusBar(context);
    return context;
}

std::optional<Foundation::Data> Painter::screenPNG(const std::shared_ptr<Window>& window)
{
    auto context = renderScreen(window);
    return context ? context->pngData() : std::nullopt;
}

void Painter::paintView(const std::shared_ptr<Context>& context, View& view)
{
    Foundation::checkMainThread();
    if (!context)
        return;
    CurrentContext current(context);
    paint(*context, view);
}

void Painter::paint(Context& context, View& view)
{
    const QuartzCore::Layer& layer = *view.layer();
    if (layer.isHidden() || layer.opacity() <= 0)
        return;
    Rect bounds = view.bounds();
    bool clips = layer.masksToBounds();
    bool shadow = layer.shadowOpacity() > 0 && !layer.shadowColor().isClear();
    context.saveGState();
    context.concatCTM(view.toSuperview());
    // A view that keeps its drawing inside its bounds and lies wholly outside the clip draws
    // nothing: scrolled-away content costs nothing.
    if ((clips || view.subviews().empty()) && !shadow && !bounds.intersects(context.clipBoundingBox())) {
        context.restoreGState();
        view.layer()->clearNeedsDisplay();
        return;
    }
    bool group = layer.opacity() < 1 || shadow;
    if (group) {
        context.setAlpha(layer.opacity());
        if (shadow)
            context.setShadowWithColor(
                layer.shadowOffset(), 2 * layer.shadowRadius(),
                layer.shadowColor().withAlpha(layer.shadowColor().alpha * layer.shadowOpacity()));
        context.beginTransparencyLayer();
    }
    Path shape = outline(bounds, layer.cornerRadius());
    if (auto background = view.backgroundColor(); background && !background->cgColor().isClear()) {
        context.setFillColor(background->cgColor());
        context.addPath(shape);
        context.fillPath();
    }
    context.saveGState();
    if (clips) {
        context.addPath(shape);
        context.clip();
    }
    context.saveGState();
    context.clipToRect(bounds);
    if (!view.keepsDrawing()) {
        view.m_keptDrawing.reset();
        context.beginBackingStore();
        view.drawRect(context, bounds);
        context.endBackingStore();
    } else if (layer.needsDisplay() || !view.m_keptDrawing || view.m_keptBounds != bounds ||
               !context.drawKept(*view.m_keptDrawing)) {
        context.beginBackingStoreKeeping();
        view.drawRect(context, bounds);
        view.m_keptDrawing = context.endBackingStoreKeeping();
        view.m_keptBounds = bounds;
    }
    context.restoreGState();
    view.layer()->clearNeedsDisplay();
    auto subviews = view.subviews();
    for (const auto& subview : subviews)
        paint(context, *subview);
    context.restoreGState();
    if (layer.borderWidth() > 0 && !layer.borderColor().isClear()) {
        double width = layer.borderWidth();
        context.setStrokeColor(layer.borderColor());
        context.setLineWidth(width);
        context.addPath(
            outline(bounds.insetBy(width / 2, width / 2), std::max(0.0, layer.cornerRadius() - width / 2)));
        context.strokePath();
    }
    if (group)
        context.endTransparencyLayer();
    context.restoreGState();
}

void Painter::paintStatusBar(const std::shared_ptr<Context>& drawing)
{
    Foundation::checkMainThread();
    if (!drawing)
        return;
    // Its texts are drawn by string drawing, into the current context.
    CurrentContext current(drawing);
    Context& context = *drawing;
    auto application = Application::sharedApplication();
    InterfaceOrientation orientation = application->statusBarOrientation();
    Rect screen = Screen::mainScreen()->bounds();
    // The interface's space, turned onto the screen as a root view filling it is.
    double width = isLandscape(orientation) ? screen.height() : screen.width();
    double height = Screen::StatusBarHeight;
    context.saveGState();
    context.translateCTM(screen.midX(), screen.midY());
    context.concatCTM(transformForOrientation(orientation));
    context.translateCTM(-width / 2, -(isLandscape(orientation) ? screen.width() : screen.height()) / 2);

    context.setFillColor({0, 0, 0, 1});
    context.fillRect({0, 0, width, height});
    context.setFillColor({1, 1, 1, 1});
    auto profile = System::DeviceProfile::current();
    auto font = Font::systemFontOfSize(12);
    auto bold = Font::boldSystemFontOfSize(12);
    double textTop = (height - font->lineHeight()) / 2;
    drawInRect(profile.carrierName.value_or(profile.model), {6, textTop, width / 3, height}, *font,
               LineBreakMode::TruncateTail);
    drawInRect(statusBarClock().stringFromDate(Foundation::Date::now()),
               {width / 3, textTop, width / 3, height}, *bold, LineBreakMode::TruncateTail,
               TextAlignment::Center);
    // A full battery: an outline with its terminal, filled.
    Rect battery{width - 6 - 24, (height - 10) / 2, 22, 10};
    context.setStrokeColor({1, 1, 1, 1});
    context.setLineWidth(1);
    context.strokeRect(battery.insetBy(0.5, 0.5));
    context.fillRect(battery.insetBy(2, 2));
    context.fillRect({battery.maxX(), battery.minY() + 3, 2, 4});
    context.restoreGState();
}

} // namespace UIKit
