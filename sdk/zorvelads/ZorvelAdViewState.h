// The MRAID view state of one ad view (-1 hidden, 0 default, 2 expanded) and its expand and
// collapse. Expanding takes the ad's web view out of the ad, dims and blocks the application
// behind a view over the whole key window, and grows the web view in a window of its own to the
// size asked for, turned to the interface orientation; collapsing shrinks it back and puts it
// where it was, with the frame, transform and superview tag it had. The ad view makes one at
// creation and forwards the server's "doExpand" and "doCollapse" actions to it; the page hears
// each state through the ad view's state report.
//
//     ad->adViewState()->processExpandAction({{"w", 320}, {"h", 400}});
//     ... 0.5 s later: currentViewState() == ZorvelAdViewState::Expanded
//
// Main-thread object.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Orientation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace UIKit {
class View;
class Window;
} // namespace UIKit
class ZorvelAd;

class ZorvelAdViewState : public Foundation::Named<ZorvelAdViewState, "ZorvelAdViewState"> {
public:
    static constexpr int32_t Hidden = -1;
    static constexpr int32_t Default = 0;
    static constexpr int32_t Expanded = 2;

    // initWithAd: the state of `ad` (not kept alive by it), default.
    static std::shared_ptr<ZorvelAdViewState> initWithAd(const std::shared_ptr<ZorvelAd>& ad);

    std::shared_ptr<ZorvelAd> flAdDelegate() const { return m_ad.lock(); }
    int32_t currentViewState() const { return m_currentViewState; }
    void setCurrentViewState(int32_t state) { m_currentViewState = state; }

    // Expands with the action's "x", "y" (default: where the ad is, in the interface's
    // coordinates), "w", "h" (default: the key window's size) and "url" (only logged); always
    // true. Nothing happens unless the state is default.
    bool processExpandAction(const Foundation::Dictionary& params);
    void expandTo(const CoreGraphics::Rect& rect, const std::optional<std::string>& url,
                  const UIKit::Color& blockingColor, double blockingOpacity, bool lockOrientation);
    // Shrinks an expanded ad back; always true, nothing happens unless the state is expanded.
    bool processCollapseAction();
    // The end of the expand ("zorvelExpand") or collapse ("zorvelCloseExpanded") animation.
    void animationDidStop(const std::string& animationID);

    const CoreGraphics::Rect& defaultFrame() const { return m_defaultFrame; }
    const CoreGraphics::Rect& originalFrame() const { return m_originalFrame; }
    const CoreGraphics::Rect& expandedFrame() const { return m_expandedFrame; }
    int32_t originalTag() const { return m_originalTag; }
    int32_t parentTag() const { return m_parentTag; }
    const std::shared_ptr<UIKit::View>& blockingView() const { return m_blockingView; }
    // The window the expanded web view shows in, while expanded.
    const std::shared_ptr<UIKit::Window>& expandedWindow() const { return m_expandedWindow; }

    // Key-window rectangle to interface coordinates for the status bar's orientation, and back.
    static CoreGraphics::Rect rectAccordingToOrientation(const CoreGraphics::Rect& rect);
    static CoreGraphics::Rect convertedRectAccordingToOrientation(const CoreGraphics::Rect& rect);
    // Unchanged in portrait (either way up), x/y and width/height swapped in landscape.
    static CoreGraphics::Rect webFrameAccordingToOrientation(const CoreGraphics::Rect& rect);
    static void rotateExpandedWindowsToOrientation(UIKit::InterfaceOrientation orientation,
                                                   const std::shared_ptr<ZorvelAd>& ad);
    static CoreGraphics::AffineTransform expandedWindowsToOrientation();
    static CoreGraphics::Size statusBarSize(CoreGraphics::Size size, UIKit::InterfaceOrientation orientation);
    static double floatFromDictionary(const Foundation::Dictionary& params, std::string_view key,
                                      double fallback);

private:
    void expandAnimationDidStop();
    void collapseAnimationDidStop();

    std::weak_ptr<ZorvelAd> m_ad;
    int32_t m_currentViewState = Default;
    CoreGraphics::Rect m_defaultFrame;
    CoreGraphics::Rect m_originalFrame;
    CoreGraphics::AffineTransform m_originalTransform;
    CoreGraphics::Point m_originalCenter;
    CoreGraphics::Rect m_expandedFrame;
    CoreGraphics::Rect m_translatedFrame;
    CoreGraphics::Point m_translatedCenter;
    int32_t m_originalTag = 0;
    int32_t m_parentTag = 0;
    std::shared_ptr<UIKit::View> m_blockingView;
    std::shared_ptr<UIKit::Window> m_expandedWindow;
};
