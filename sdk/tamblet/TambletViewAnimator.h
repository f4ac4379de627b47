// Brings an ad's view onto the screen and takes it away with the named animations the ad server
// sends with an ad (the model's show and close lists and durations), and adds or removes the tilt
// parallax of a view. The full-screen unit, the windowed banner and the in-app browser call the
// class operations; each makes one animator that lives until its animation's completion has run.
//
// Names of one category play together: the common ones ("fade_in", "fade_out", "slide_up",
// "slide_down", "slide_left", "slide_right", "rotate_clockwise", "rotate_counterclockwise",
// "zoom_in", "zoom_out") as one animation, "flip_page" as the platform's page-curl transition;
// the first named category wins and a name of the other ends the list; anything else is skipped.
// The platform's view animations set their final values at once, so the common names are played
// here, frame by frame on the clock: a show runs from the start state its names set to rest
// (identity transform, alpha 1) on the ease-out curve, a removal from rest to the end state on the
// ease-in curve. A negative duration (an ad without one) counts as 0; a nil view or container
// shows nothing and never calls the completion.
//
//     TambletViewAnimator::addView(adView, screenView, model->showAnimations(), model->showDuration(),
//                                  nullptr);
//     TambletViewAnimator::removeView(adView, {"fade_in", "slide_down"}, 0.25, [] { ... });
//
// Main thread only.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"

#include <functional>
#include <memory>
#include <vector>

namespace UIKit {
class View;
}

class TambletViewAnimator : public Foundation::Named<TambletViewAnimator, "TambletViewAnimator"> {
public:
    using Completion = std::function<void()>; // empty: none
    using AffineTransform = CoreGraphics::AffineTransform;

    // Categories (animationCategory) and the type numbers of the common names (animationType).
    static constexpr int CategoryNone = 0;
    static constexpr int CategoryCommon = 1;
    static constexpr int CategoryTransition = 2;
    // One frame of a played animation.
    static constexpr double FrameInterval = 1.0 / 60;

    // Shows `view` in `mainView`, filling its bounds for an animation.
    static void addView(const std::shared_ptr<UIKit::View>& view,
                        const std::shared_ptr<UIKit::View>& mainView, const Foundation::Array& animationList,
                        double duration, Completion completion);
    // Takes `view` out of its superview; it keeps its end transform and alpha.
    static void removeView(const std::shared_ptr<UIKit::View>& view, const Foundation::Array& animationList,
                           double duration, Completion completion);
    // On the seventh system or later and with the session's parallaxEnabled: a group of two tilt
    // effects on "center.x" and "center.y" from `amplitude` to -`amplitude` points.
    static void addParallax(const std::shared_ptr<UIKit::View>& view, int amplitude);
    // On the seventh system or later: every motion effect of the view, not only ours.
    static void removeParallax(const std::shared_ptr<UIKit::View>& view);

    // One show or removal (the class operations' work; these names take the selector's next
    // piece, as the class operations hold the first).
    void addViewToView(const std::shared_ptr<UIKit::View>& view, const std::shared_ptr<UIKit::View>& mainView,
                       const Foundation::Array& animationList, double duration, Completion completion);
    void removeViewAnimationList(const std::shared_ptr<UIKit::View>& view,
                                 const Foundation::Array& animationList, double duration,
                                 Completion completion);
    void addWithCommonAnimationAndCompletion(Completion completion);
    void addWithTransitionAndCompletion(Completion completion);
    void addAndCompletion(Completion completion);
    void removeWithcommonAnimationAndCompletion(Completion completion);
    void removeWithTransitionAndCompletion(Completion completion);
    void removeAndCompletion(Completion completion);

    int animationCategory(const Foundation::Value& name) const;
    // 1 "fade_in" … 10 "rotate_counterclockwise"; 0 for anything else.
    int animationType(const Foundation::Value& name) const;
    // Applies one name: a fade sets the view's alpha, the others add to `transform`.
    void addAnimation(const Foundation::Value& name, bool isShow);
    // True for nil; otherwise keeps the view and answers false.
    bool viewIsNotValid(const std::shared_ptr<UIKit::View>& view);
    bool mainViewIsNotValid(const std::shared_ptr<UIKit::View>& mainView);
    // Keeps the names of the first category met, up to a name of the other (animations) and
    // answers that category.
    int validateAnimations(const Foundation::Array& animationList);

    const std::shared_ptr<UIKit::View>& view() const { return m_view; }
    void setView(std::shared_ptr<UIKit::View> view) { m_view = std::move(view); }
    const std::shared_ptr<UIKit::View>& mainView() const { return m_mainView; }
    void setMainView(std::shared_ptr<UIKit::View> mainView) { m_mainView = std::move(mainView); }
    const Foundation::Array& animations() const { return m_animations; }
    void setAnimations(Foundation::Array animations) { m_animations = std::move(animations); }
    double duration() const { return m_duration; }
    void setDuration(double duration) { m_duration = duration; }
    const AffineTransform& transform() const { return m_transform; }
    void setTransform(const AffineTransform& transform) { m_transform = transform; }

private:
    // One operation of `transform`, kept so that a frame can apply part of it.
    struct Step {
        enum class Kind { Translate, Scale, Rotate } kind;
        double x, y; // the offset, the factors, or the angle in x
    };

    void resetTransform();
    // `transform` with every step taken by `amount` (0: identity, 1: `transform`).
    AffineTransform transformAt(double amount) const;
    // Plays the accumulated state on the clock: a show from it to rest, a removal from rest to it.
    void play(bool isShow, Completion finished);
    void showFrame(bool isShow, double start);

    std::shared_ptr<UIKit::View> m_view;
    std::shared_ptr<UIKit::View> m_mainView;
    Foundation::Array m_animations;
    double m_duration = 0;
    AffineTransform m_transform;
    std::vector<Step> m_steps;
    bool m_fades = false;
};
