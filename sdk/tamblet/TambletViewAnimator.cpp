#include "sdk/tamblet/TambletViewAnimator.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Class.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/MotionEffect.h"
#include "platform/uikit/View.h"
#include "sdk/tamblet/TambletSessionManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>

namespace {

// Just under half a turn, as a 32-bit float, so that the direction of the turn is defined.
const double s_halfTurn = static_cast<float>(0.99 * std::numbers::pi);

constexpr std::array<std::string_view, 10> s_commonNames = {
    "fade_in",     "fade_out", "slide_up", "slide_down",       "slide_left",
    "slide_right", "zoom_in",  "zoom_out", "rotate_clockwise", "rotate_counterclockwise"};
constexpr std::string_view s_transitionName = "flip_page";

// The platform's timing curves: a cubic Bézier from (0, 0) to (1, 1) with the control points
// (x1, y1) and (x2, y2), solved for the time fraction t.
double timingCurve(double x1, double y1, double x2, double y2, double t)
{
    auto bezier = [](double p1, double p2, double s) {
        return 3 * p1 * s * (1 - s) * (1 - s) + 3 * p2 * s * s * (1 - s) + s * s * s;
    };
    double low = 0, high = 1;
    for (int i = 0; i < 40; ++i) {
        double middle = (low + high) / 2;
        (bezier(x1, x2, middle) < t ? low : high) = middle;
    }
    return bezier(y1, y2, (low + high) / 2);
}

double easeOut(double t)
{
    return t >= 1 ? 1 : timingCurve(0, 0, 0.58, 1, t);
}

double easeIn(double t)
{
    return t >= 1 ? 1 : timingCurve(0.42, 0, 1, 1, t);
}

// Motion effects exist from the seventh system on.
bool hasMotionEffects()
{
    return std::floor(System::DeviceProfile::current().foundationVersionNumber()) > 993.0;
}

template <class T> std::shared_ptr<T> makeNamed(std::string_view className)
{
    return std::dynamic_pointer_cast<T>(Runtime::instantiate(className));
}

} // namespace

void TambletViewAnimator::addView(const std::shared_ptr<UIKit::View>& view,
                                  const std::shared_ptr<UIKit::View>& mainView,
                                  const Foundation::Array& animationList, double duration,
                                  Completion completion)
{
    Foundation::checkMainThread();
    // The animator keeps itself alive through its animation's pending frames and completion.
    std::make_shared<TambletViewAnimator>()->addViewToView(view, mainView, animationList, duration,
                                                           std::move(completion));
}

void TambletViewAnimator::removeView(const std::shared_ptr<UIKit::View>& view,
                                     const Foundation::Array& animationList, double duration,
                                     Completion completion)
{
    Foundation::checkMainThread();
    std::make_shared<TambletViewAnimator>()->removeViewAnimationList(view, animationList, duration,
                                                                     std::move(completion));
}

void TambletViewAnimator::addParallax(const std::shared_ptr<UIKit::View>& view, int amplitude)
{
    if (!TambletSessionManager::sharedManager()->parallaxEnabled() || !hasMotionEffects() || !view)
        return;
    auto horizontal = makeNamed<UIKit::InterpolatingMotionEffect>("UIInterpolatingMotionEffect");
    auto vertical = makeNamed<UIKit::InterpolatingMotionEffect>("UIInterpolatingMotionEffect");
    auto group = makeNamed<UIKit::MotionEffectGroup>("UIMotionEffectGroup");
    if (!horizontal || !vertical || !group)
        return;
    horizontal->initWithKeyPath("center.x", UIKit::InterpolatingMotionEffectTypeTiltAlongHorizontalAxis);
    vertical->initWithKeyPath("center.y", UIKit::InterpolatingMotionEffectTypeTiltAlongVerticalAxis);
    for (const auto& effect : {horizontal, vertical}) {
        effect->setMinimumRelativeValue(Foundation::Value(amplitude));
        effect->setMaximumRelativeValue(Foundation::Value(-amplitude));
    }
    group->setMotionEffects({horizontal, vertical});
    view->addMotionEffect(group);
}

void TambletViewAnimator::removeParallax(const std::shared_ptr<UIKit::View>& view)
{
    if (!hasMotionEffects() || !view)
        return;
    for (auto effects = view->motionEffects(); const auto& effect : effects)
        view->removeMotionEffect(effect);
}

void TambletViewAnimator::addViewToView(const std::shared_ptr<UIKit::View>& view,
                                        const std::shared_ptr<UIKit::View>& mainView,
                                        const Foundation::Array& animationList, double duration,
                                        Completion completion)
{
    if (viewIsNotValid(view) || mainViewIsNotValid(mainView))
        return;
    m_duration = std::max(0.0, duration);
    switch (validateAnimations(animationList)) {
    case CategoryCommon:
        addWithCommonAnimationAndCompletion(std::move(completion));
        break;
    case CategoryTransition:
        addWithTransitionAndCompletion(std::move(completion));
        break;
    default:
        addAndCompletion(std::move(completion));
    }
}

void TambletViewAnimator::removeViewAnimationList(const std::shared_ptr<UIKit::View>& view,
                                                  const Foundation::Array& animationList, double duration,
                                                  Completion completion)
{
    if (viewIsNotValid(view))
        return;
    m_duration = std::max(0.0, duration);
    switch (validateAnimations(animationList)) {
    case CategoryCommon:
        removeWithcommonAnimationAndCompletion(std::move(completion));
        break;
    case CategoryTransition:
        removeWithTransitionAndCompletion(std::move(completion));
        break;
    default:
        removeAndCompletion(std::move(completion));
    }
}

void TambletViewAnimator::addWithCommonAnimationAndCompletion(Completion completion)
{
    // A view taken away before keeps its end transform; at rest it fills the container.
    m_view->setTransform(AffineTransform::identity());
    m_view->setFrame(m_mainView->bounds());
    resetTransform();
    bool clips = m_view->clipsToBounds();
    m_view->setClipsToBounds(true);
    m_mainView->addSubview(m_view);
    for (const auto& name : m_animations)
        addAnimation(name, true);
    play(true, [this, clips, completion = std::move(completion)] {
        m_view->setClipsToBounds(clips);
        if (completion)
            completion();
    });
}

void TambletViewAnimator::addWithTransitionAndCompletion(Completion completion)
{
    auto empty = std::make_shared<UIKit::View>(m_mainView->bounds());
    m_mainView->addSubview(empty);
    m_view->setFrame(m_mainView->bounds());
    UIKit::View::transitionFromView(
        empty, m_view, m_duration, UIKit::ViewAnimationOptionTransitionCurlDown,
        [self = self<TambletViewAnimator>(), empty, completion = std::move(completion)](bool) mutable {
            if (completion)
                completion();
            empty.reset();
        });
}

void TambletViewAnimator::addAndCompletion(Completion completion)
{
    m_mainView->addSubview(m_view);
    if (completion)
        completion();
}

void TambletViewAnimator::removeWithcommonAnimationAndCompletion(Completion completion)
{
    resetTransform();
    bool clips = m_view->clipsToBounds();
    m_view->setClipsToBounds(true);
    for (const auto& name : m_animations)
        addAnimation(name, false);
    play(false, [this, clips, completion = std::move(completion)] {
        m_view->removeFromSuperview();
        m_view->setClipsToBounds(clips);
        if (completion)
            completion();
    });
}

void TambletViewAnimator::removeWithTransitionAndCompletion(Completion completion)
{
    auto empty = std::make_shared<UIKit::View>(m_view->bounds());
    UIKit::View::transitionFromView(
        m_view, empty, m_duration, UIKit::ViewAnimationOptionTransitionCurlUp,
        [self = self<TambletViewAnimator>(), empty, completion = std::move(completion)](bool) mutable {
            if (completion)
                completion();
            empty->removeFromSuperview();
            empty.reset();
        });
}

void TambletViewAnimator::removeAndCompletion(Completion completion)
{
    m_view->removeFromSuperview();
    if (completion)
        completion();
}

int TambletViewAnimator::animationCategory(const Foundation::Value& name) const
{
    if (animationType(name) != 0)
        return CategoryCommon;
    const std::string* text = name.asString();
    return text && *text == s_transitionName ? CategoryTransition : CategoryNone;
}

int TambletViewAnimator::animationType(const Foundation::Value& name) const
{
    const std::string* text = name.asString();
    if (!text)
        return 0;
    auto found = std::find(s_commonNames.begin(), s_commonNames.end(), *text);
    return found == s_commonNames.end() ? 0 : int(found - s_commonNames.begin()) + 1;
}

void TambletViewAnimator::addAnimation(const Foundation::Value& name, bool isShow)
{
    int type = animationType(name);
    if (type < 1 || type > 10)
        return;
    double s = isShow ? 1 : -1;
    double h = m_view->frame().size.height;
    double w = m_view->frame().size.width;
    Step step{Step::Kind::Translate, 0, 0};
    switch (type) {
    case 1:
    case 2:
        m_view->setAlpha(isShow ? 0 : 1);
        m_view->setAlpha(isShow ? 1 : 0);
        m_fades = true;
        return;
    case 3: // slide_up
        step = {Step::Kind::Translate, 0, s * h};
        break;
    case 4: // slide_down
        step = {Step::Kind::Translate, 0, -s * h};
        break;
    case 5: // slide_left
        step = {Step::Kind::Translate, s * w, 0};
        break;
    case 6: // slide_right
        step = {Step::Kind::Translate, -s * w, 0};
        break;
    case 7: // zoom_in
        step = {Step::Kind::Scale, isShow ? 0.1 : 10, isShow ? 0.1 : 10};
        break;
    case 8: // zoom_out
        step = {Step::Kind::Scale, isShow ? 10 : 0.1, isShow ? 10 : 0.1};
        break;
    case 9: // rotate_clockwise
        step = {Step::Kind::Rotate, s * -s_halfTurn, 0};
        break;
    default: // rotate_counterclockwise
        step = {Step::Kind::Rotate, s * s_halfTurn, 0};
    }
    m_steps.push_back(step);
    m_transform = transformAt(1);
}

bool TambletViewAnimator::viewIsNotValid(const std::shared_ptr<UIKit::View>& view)
{
    if (!view)
        return true;
    m_view = view;
    return false;
}

bool TambletViewAnimator::mainViewIsNotValid(const std::shared_ptr<UIKit::View>& mainView)
{
    if (!mainView)
        return true;
    m_mainView = mainView;
    return false;
}

int TambletViewAnimator::validateAnimations(const Foundation::Array& animationList)
{
    int category = CategoryNone;
    Foundation::Array kept;
    for (const auto& name : animationList) {
        int nameCategory = animationCategory(name);
        if (nameCategory == CategoryNone)
            continue;
        if (category != CategoryNone && nameCategory != category)
            break;
        category = nameCategory;
        kept.push_back(name);
    }
    m_animations = std::move(kept);
    return category;
}

void TambletViewAnimator::resetTransform()
{
    m_transform = AffineTransform::identity();
    m_steps.clear();
    m_fades = false;
}

CoreGraphics::AffineTransform TambletViewAnimator::transformAt(double amount) const
{
    AffineTransform transform;
    for (const Step& step : m_steps) {
        switch (step.kind) {
        case Step::Kind::Translate:
            transform = transform.translated(step.x * amount, step.y * amount);
            break;
        case Step::Kind::Scale:
            transform = transform.scaled(step.x * amount + (1 - amount), step.y * amount + (1 - amount));
            break;
        case Step::Kind::Rotate:
            transform = transform.rotated(step.x * amount);
        }
    }
    return transform;
}

void TambletViewAnimator::play(bool isShow, Completion finished)
{
    double start = Foundation::Clock::monotonic();
    showFrame(isShow, 0);
    // Each frame asks for the next one until the duration has passed; the last one lands on
    // the end and completes. A zero-length animation completes on a later turn, as the
    // platform's do.
    auto frame = std::make_shared<std::function<void()>>();
    *frame = [self = self<TambletViewAnimator>(), isShow, start, finished = std::move(finished),
              weakFrame = std::weak_ptr(frame)] {
        double elapsed = Foundation::Clock::monotonic() - start;
        double remaining = self->m_duration - elapsed;
        if (remaining <= 1e-9) {
            self->showFrame(isShow, 1);
            finished();
            return;
        }
        self->showFrame(isShow, elapsed / self->m_duration);
        if (auto next = weakFrame.lock())
            Foundation::RunLoop::main().performAfterDelay(nullptr, std::min(FrameInterval, remaining),
                                                          [next] { (*next)(); },
                                                          {Foundation::RunLoopCommonModes});
    };
    Foundation::RunLoop::main().performAfterDelay(nullptr, std::min(FrameInterval, m_duration),
                                                  [frame] { (*frame)(); }, {Foundation::RunLoopCommonModes});
}

void TambletViewAnimator::showFrame(bool isShow, double time)
{
    // How far the view is from rest: all the way at a show's start and a removal's end.
    double amount = isShow ? 1 - easeOut(time) : easeIn(time);
    m_view->setTransform(transformAt(amount));
    if (m_fades)
        m_view->setAlpha(1 - amount);
}
