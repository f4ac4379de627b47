#include "platform/graphics/Layer.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/Timer.h"

#include <algorithm>
#include <cmath>

namespace QuartzCore {

using CoreGraphics::Rect;

namespace {

// Delegate calls go through the main thread's line, so they never run inside the call that
// caused them and a start always comes before its stop.
void tellDelegate(const std::shared_ptr<Animation>& animation, bool started, bool finished)
{
    if (!animation->delegate())
        return;
    Dispatch::Queue::main().async([animation, started, finished] {
        if (auto delegate = animation->delegate()) {
            if (started)
                delegate->animationDidStart(*animation);
            else
                delegate->animationDidStop(*animation, finished);
        }
    });
}

} // namespace

Layer::~Layer()
{
    for (auto& running : m_animations)
        if (running.end)
            running.end->invalidate();
}

Rect Layer::frame() const
{
    Rect centred{-m_bounds.width() / 2, -m_bounds.height() / 2, m_bounds.width(), m_bounds.height()};
    return m_transform.apply(centred).offsetBy(m_position.x, m_position.y);
}

void Layer::setFrame(const Rect& frame)
{
    Rect f = frame.standardized();
    // The frame is the transformed box, translation included: the position makes up for it.
    m_position = {f.center().x - m_transform.tx, f.center().y - m_transform.ty};
    if (m_transform.isIdentity()) {
        m_bounds.size = f.size;
        return;
    }
    // The transformed box of w x h measures (|a|w + |c|h) x (|b|w + |d|h): solve for w and h.
    Float a = std::fabs(m_transform.a), b = std::fabs(m_transform.b);
    Float c = std::fabs(m_transform.c), d = std::fabs(m_transform.d);
    Float det = a * d - c * b;
    if (std::fabs(det) < 1e-9)
        return;
    Float w = (d * f.width() - c * f.height()) / det;
    Float h = (a * f.height() - b * f.width()) / det;
    if (w >= 0 && h >= 0)
        m_bounds.size = {w, h};
}

void Layer::setNeedsDisplay()
{
    setNeedsDisplayInRect(m_bounds);
}

void Layer::setNeedsDisplayInRect(const Rect& rect)
{
    m_dirtyRect = m_dirtyRect.isNull() ? rect : m_dirtyRect.unionWith(rect);
}

void Layer::addAnimation(std::shared_ptr<Animation> animation, const std::string& key)
{
    Foundation::checkMainThread();
    if (!animation)
        return;
    if (!key.empty())
        removeAnimationForKey(key);
    RunningAnimation running{key, animation, nullptr, m_nextSerial++, false};
    double length = animation->activeDuration();
    if (std::isfinite(length)) {
        running.end = Foundation::RunLoop::main().performAfterDelay(
            nullptr, length,
            [weak = weakSelf<Layer>(), serial = running.serial] {
                if (auto layer = weak.lock())
                    layer->animationEnded(serial);
            },
            {Foundation::RunLoopCommonModes});
    }
    m_animations.push_back(std::move(running));
    tellDelegate(animation, true, false);
}

void Layer::animationEnded(uint64_t serial)
{
    auto it = std::find_if(m_animations.begin(), m_animations.end(),
                           [serial](const RunningAnimation& r) { return r.serial == serial; });
    if (it == m_animations.end() || it->ended)
        return;
    it->ended = true;
    it->end = nullptr;
    auto animation = it->animation;
    if (animation->isRemovedOnCompletion())
        m_animations.erase(it);
    tellDelegate(animation, false, true);
}

void Layer::stop(RunningAnimation running, bool finished)
{
    if (running.end)
        running.end->invalidate();
    tellDelegate(running.animation, false, finished);
}

void Layer::removeAnimationForKey(const std::string& key)
{
    Foundation::checkMainThread();
    auto it = std::find_if(m_animations.begin(), m_animations.end(),
                           [&](const RunningAnimation& r) { return !key.empty() && r.key == key; });
    if (it == m_animations.end())
        return;
    RunningAnimation running = std::move(*it);
    m_animations.erase(it);
    // An animation kept after it ended (not removed on completion) has told its stop already.
    if (!running.ended)
        stop(std::move(running), false);
}

void Layer::removeAllAnimations()
{
    Foundation::checkMainThread();
    auto all = std::move(m_animations);
    m_animations.clear();
    for (auto& running : all)
        if (!running.ended)
            stop(std::move(running), false);
}

std::shared_ptr<Animation> Layer::animationForKey(const std::string& key) const
{
    for (const auto& running : m_animations)
        if (!key.empty() && running.key == key)
            return running.animation;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const
{
    std::vector<std::string> keys;
    for (const auto& running : m_animations)
        if (!running.key.empty())
            keys.push_back(running.key);
    return keys;
}

} // namespace QuartzCore
