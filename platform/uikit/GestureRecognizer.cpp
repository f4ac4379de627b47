#include "platform/uikit/GestureRecognizer.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"

#include <algorithm>

namespace UIKit {

namespace {

// What the dispatch remembers of one touch for the length of its gesture, kept on the touch.
struct TouchRecord : Foundation::Object {
    // The recognisers watching it, from the touched view up.
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    // A recogniser took it from the views.
    bool taken = false;
    bool viewSawBegan = false;
    bool viewSawCancel = false;
};

const char kTouchRecordKey = 0;

std::shared_ptr<TouchRecord> recordOf(const Touch& touch)
{
    return std::dynamic_pointer_cast<TouchRecord>(touch.associatedValue(&kTouchRecordKey).object());
}

// Starts the record of a touch that begins: the recognisers of its view and the
// view's ancestors that may receive it.
std::shared_ptr<TouchRecord> startRecord(Touch& touch)
{
    auto record = std::make_shared<TouchRecord>();
    for (auto view = touch.view(); view; view = view->superview()) {
        for (const auto& recognizer : view->gestureRecognizers()) {
            auto delegate = recognizer->delegate();
            if (delegate && !delegate->gestureRecognizerShouldReceiveTouch(*recognizer, touch))
                continue;
            record->recognizers.push_back(recognizer);
        }
    }
    touch.setAssociatedValue(&kTouchRecordKey, Foundation::Value(record));
    return record;
}

} // namespace

GestureRecognizer::GestureRecognizer() = default;

GestureRecognizer::GestureRecognizer(std::weak_ptr<Foundation::Object> target, std::string action)
{
    addTarget(std::move(target), std::move(action));
}

GestureRecognizer::GestureRecognizer(std::weak_ptr<Foundation::Object> target, Runtime::Action action)
{
    addTarget(std::move(target), std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(std::weak_ptr<Foundation::Object> target, std::string action)
{
    m_actions.push_back(TargetAction::named(std::move(target), std::move(action)));
}

void GestureRecognizer::addTarget(std::weak_ptr<Foundation::Object> target, Runtime::Action action)
{
    m_actions.push_back(TargetAction::function(std::move(target), std::move(action)));
}

bool GestureRecognizer::isActive() const
{
    return m_state == GestureRecognizerState::Possible || m_state == GestureRecognizerState::Began ||
           m_state == GestureRecognizerState::Changed;
}

CoreGraphics::Point GestureRecognizer::locationInView(const std::shared_ptr<View>& view) const
{
    CoreGraphics::Point sum;
    int count = 0;
    for (const auto& weak : m_touches) {
        if (auto touch = weak.lock()) {
            auto p = touch->locationInView(view);
            sum.x += p.x;
            sum.y += p.y;
            ++count;
        }
    }
    return count ? CoreGraphics::Point{sum.x / count, sum.y / count} : sum;
}

// State.

void GestureRecognizer::setState(GestureRecognizerState state)
{
    Foundation::checkMainThread();
    GestureRecognizerState old = m_state;
    if (state == old && state != GestureRecognizerState::Changed)
        return;
    bool starts = old == GestureRecognizerState::Possible &&
                  (state == GestureRecognizerState::Began || state == GestureRecognizerState::Recognized);
    if (starts) {
        auto delegate = this->delegate();
        if (delegate && !delegate->gestureRecognizerShouldBegin(*this)) {
            m_state = GestureRecognizerState::Failed;
            return;
        }
        m_state = state;
        stopOthers();
        if (m_cancelsTouchesInView)
            takeTouches();
        sendActions();
        return;
    }
    m_state = state;
    bool running = old == GestureRecognizerState::Began || old == GestureRecognizerState::Changed;
    if (running && state != GestureRecognizerState::Failed && state != GestureRecognizerState::Possible)
        sendActions();
}

bool GestureRecognizer::mayRecognizeWith(GestureRecognizer& other)
{
    auto mine = delegate();
    auto theirs = other.delegate();
    return (mine &&
            mine->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*this, other)) ||
           (theirs &&
            theirs->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(other, *this));
}

// The others watching this recogniser's touches fail, or are cancelled when they are
// running, unless one of the two may recognise with the other.
void GestureRecognizer::stopOthers()
{
    for (const auto& weak : m_touches) {
        auto touch = weak.lock();
        auto record = touch ? recordOf(*touch) : nullptr;
        if (!record)
            continue;
        for (const auto& other : record->recognizers) {
            if (other.get() == this || !other->isActive() || mayRecognizeWith(*other))
                continue;
            other->setState(other->m_state == GestureRecognizerState::Possible
                                ? GestureRecognizerState::Failed
                                : GestureRecognizerState::Cancelled);
        }
    }
}

void GestureRecognizer::takeTouches()
{
    for (const auto& weak : m_touches)
        if (auto touch = weak.lock())
            if (auto record = recordOf(*touch))
                record->taken = true;
}

void GestureRecognizer::sendActions()
{
    auto self = this->self<GestureRecognizer>();
    std::shared_ptr<Responder> chainStart = view();
    auto actions = m_actions;
    for (const auto& action : actions)
        action.send(self, chainStart);
}

// Dispatch.

void GestureRecognizer::deliver(TouchPhase phase, const TouchSet& touches, const Event& event)
{
    if (phase == TouchPhase::Began)
        for (const auto& touch : touches)
            m_touches.push_back(touch);
    if (isActive()) {
        switch (phase) {
        case TouchPhase::Began:
            touchesBegan(touches, &event);
            break;
        case TouchPhase::Moved:
            touchesMoved(touches, &event);
            break;
        case TouchPhase::Ended:
            touchesEnded(touches, &event);
            break;
        case TouchPhase::Cancelled:
            touchesCancelled(touches, &event);
            break;
        case TouchPhase::Stationary:
            break;
        }
    }
    if (!isOver(phase))
        return;
    std::erase_if(m_touches, [&](const std::weak_ptr<Touch>& weak) {
        auto touch = weak.lock();
        return !touch || std::find(touches.begin(), touches.end(), touch) != touches.end();
    });
    if (m_touches.empty()) {
        // The gesture is over: ready for the next one.
        reset();
        m_state = GestureRecognizerState::Possible;
    }
}

std::vector<std::pair<std::shared_ptr<Touch>, TouchPhase>>
GestureRecognizer::deliverTouches(const Event& event, const TouchSet& touches)
{
    Foundation::checkMainThread();
    // Each recogniser's touches of each phase, recognisers in the order first met.
    struct Batch {
        std::shared_ptr<GestureRecognizer> recognizer;
        TouchPhase phase;
        TouchSet touches;
    };
    std::vector<Batch> batches;
    for (const auto& touch : touches) {
        TouchPhase phase = touch->phase();
        if (phase == TouchPhase::Stationary)
            continue;
        auto record = phase == TouchPhase::Began ? startRecord(*touch) : recordOf(*touch);
        if (!record)
            continue;
        for (const auto& recognizer : record->recognizers) {
            auto it = std::find_if(batches.begin(), batches.end(), [&](const Batch& b) {
                return b.recognizer == recognizer && b.phase == phase;
            });
            if (it == batches.end())
                batches.push_back({recognizer, phase, {touch}});
            else
                it->touches.push_back(touch);
        }
    }
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled})
        for (const auto& batch : batches)
            if (batch.phase == phase)
                batch.recognizer->deliver(phase, batch.touches, event);

    std::vector<std::pair<std::shared_ptr<Touch>, TouchPhase>> forViews;
    for (const auto& touch : touches) {
        TouchPhase phase = touch->phase();
        auto record = recordOf(*touch);
        if (record && record->taken) {
            // Taken from the views: a view that saw the touch begin sees it cancelled, once.
            if (record->viewSawBegan && !record->viewSawCancel) {
                record->viewSawCancel = true;
                forViews.emplace_back(touch, TouchPhase::Cancelled);
            }
        } else {
            if (record && phase == TouchPhase::Began)
                record->viewSawBegan = true;
            forViews.emplace_back(touch, phase);
        }
        if (record && isOver(phase))
            touch->setAssociatedValue(&kTouchRecordKey, Foundation::Value());
    }
    return forViews;
}

} // namespace UIKit
