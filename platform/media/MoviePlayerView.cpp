#include "platform/media/MoviePlayerView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "platform/media/MediaPlayerClasses.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/detail/TransportButton.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Touch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace MediaPlayer {

namespace {

using CoreGraphics::Float;
using CoreGraphics::Path;
using CoreGraphics::Point;
using CoreGraphics::Rect;

constexpr Float kBarHeight = 44;
constexpr Float kPanelHeight = 88;
constexpr Float kPanelWidth = 360;
constexpr Float kThumbRadius = 9;
const UIKit::Color kChrome = UIKit::Color::colorWithWhite(0.1, 0.85);

// A track with a thumb over the share played; the finger moves the thumb and seeks.
class Scrubber : public Foundation::Named<Scrubber, "MPScrubber", UIKit::Control> {
public:
    using Named::Named;

    double value() const { return m_value; }
    void setValue(double value)
    {
        m_value = std::clamp(std::isfinite(value) ? value : 0.0, 0.0, 1.0);
        setNeedsDisplay();
    }
    // Where the finger put the thumb.
    std::function<void(double)> onScrub;

    bool beginTrackingWithTouch(const UIKit::Touch& touch, const UIKit::Event*) override
    {
        follow(touch);
        return true;
    }
    bool continueTrackingWithTouch(const UIKit::Touch& touch, const UIKit::Event*) override
    {
        follow(touch);
        return true;
    }
    void endTrackingWithTouch(const UIKit::Touch& touch, const UIKit::Event*) override { follow(touch); }

    void drawRect(CoreGraphics::Context& context, const Rect&) override
    {
        Rect track = this->track();
        Float middle = bounds().midY();
        Float thumb = track.minX() + track.width() * Float(m_value);
        context.setFillColor(UIKit::Color::colorWithWhite(0.45, 1).cgColor());
        context.addPath(Path::withRoundedRect({track.minX(), middle - 2, track.width(), 4}, 2, 2));
        context.fillPath();
        context.setFillColor(UIKit::Color::whiteColor().cgColor());
        context.addPath(Path::withRoundedRect({track.minX(), middle - 2, thumb - track.minX(), 4}, 2, 2));
        context.fillPath();
        if (!isEnabled())
            return;
        context.setFillColor(UIKit::Color::colorWithWhite(0.85, 1).cgColor());
        context.addEllipseInRect(
            {thumb - kThumbRadius, middle - kThumbRadius, 2 * kThumbRadius, 2 * kThumbRadius});
        context.fillPath();
    }

    // "value": the share played.
    void describe(Foundation::Dictionary& facts) const override
    {
        Control::describe(facts);
        facts.set("value", m_value);
    }

private:
    // The thumb's centre runs along the bounds less its radius at each end.
    Rect track() const { return bounds().insetBy(kThumbRadius, 0); }

    void follow(const UIKit::Touch& touch)
    {
        Rect track = this->track();
        Point at = touch.locationInView(self<UIKit::View>());
        setValue(track.width() > 0 ? (at.x - track.minX()) / track.width() : 0);
        if (onScrub)
            onScrub(m_value);
    }

    double m_value = 0;
};

// A triangle to play, two bars to pause.
class PlayPauseButton : public Foundation::Named<PlayPauseButton, "MPPlayPauseButton", UIKit::Control> {
public:
    explicit PlayPauseButton(const Rect& frame) : Named(frame)
    {
        setBackgroundColor(UIKit::Color::clearColor());
        setAccessibilityLabel("Play");
    }

    void setPlaying(bool playing)
    {
        if (playing == m_playing)
            return;
        m_playing = playing;
        setAccessibilityLabel(playing ? "Pause" : "Play");
        setNeedsDisplay();
    }

    void setHighlighted(bool highlighted) override
    {
        Control::setHighlighted(highlighted);
        setNeedsDisplay();
    }

    void drawRect(CoreGraphics::Context& context, const Rect&) override
    {
        Rect glyph = Rect{0, 0, 20, 22}.offsetBy(bounds().midX() - 10, bounds().midY() - 11);
        context.setFillColor(UIKit::Color::colorWithWhite(isHighlighted() ? 0.6 : 1, 1).cgColor());
        if (m_playing) {
            context.fillRect({glyph.minX() + 1, glyph.minY(), 6, glyph.height()});
            context.fillRect({glyph.maxX() - 7, glyph.minY(), 6, glyph.height()});
            return;
        }
        context.moveToPoint(glyph.minX() + 2, glyph.minY());
        context.addLineToPoint(glyph.maxX(), glyph.midY());
        context.addLineToPoint(glyph.minX() + 2, glyph.maxY());
        context.closePath();
        context.fillPath();
    }

private:
    bool m_playing = false;
};

std::shared_ptr<UIKit::Label> timeLabel(UIKit::TextAlignment alignment)
{
    auto label = std::make_shared<UIKit::Label>();
    label->setBackgroundColor(UIKit::Color::clearColor());
    label->setTextColor(UIKit::Color::whiteColor());
    label->setFont(UIKit::Font::boldSystemFontOfSize(13));
    label->setTextAlignment(alignment);
    return label;
}

std::string clockText(long seconds)
{
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
    return text;
}

bool moving(MoviePlaybackState state)
{
    return state == MoviePlaybackState::Playing || state == MoviePlaybackState::SeekingForward ||
           state == MoviePlaybackState::SeekingBackward;
}

} // namespace

MoviePlayerView::MoviePlayerView(std::weak_ptr<MoviePlayerController> player) : m_player(std::move(player))
{
    setBackgroundColor(UIKit::Color::blackColor());
}

void MoviePlayerView::build()
{
    m_topBar = std::make_shared<UIKit::View>();
    m_topBar->setBackgroundColor(kChrome);
    addSubview(m_topBar);
    m_done = UIKit::Button::buttonWithType(UIKit::ButtonType::RoundedRect);
    m_done->setTitle("Done", UIKit::ControlStateNormal);
    m_done->setAccessibilityLabel("Done");
    m_topBar->addSubview(m_done);
    m_elapsed = timeLabel(UIKit::TextAlignment::Right);
    m_topBar->addSubview(m_elapsed);
    m_scrubber = std::make_shared<Scrubber>(Rect{});
    m_scrubber->setBackgroundColor(UIKit::Color::clearColor());
    m_scrubber->setAccessibilityLabel("Track position");
    m_topBar->addSubview(m_scrubber);
    m_remaining = timeLabel(UIKit::TextAlignment::Left);
    m_topBar->addSubview(m_remaining);

    m_panel = std::make_shared<UIKit::View>();
    m_panel->setBackgroundColor(kChrome);
    m_panel->layer()->setCornerRadius(10);
    addSubview(m_panel);
    m_playPause = std::make_shared<PlayPauseButton>(Rect{0, 0, 44, 44});
    m_panel->addSubview(m_playPause);
    m_transport = std::make_shared<TransportButton>();
    m_topBar->addSubview(m_transport);
}

MoviePlayerView::~MoviePlayerView()
{
    Foundation::NotificationCenter::defaultCenter().removeObserver(this);
    if (auto timer = std::move(m_timer))
        timer->invalidate();
}

std::shared_ptr<MoviePlayerView> MoviePlayerView::create(std::weak_ptr<MoviePlayerController> player)
{
    registerClasses();
    auto view = std::make_shared<MoviePlayerView>(std::move(player));
    view->build();
    view->connect();
    view->refresh();
    return view;
}

void MoviePlayerView::connect()
{
    auto weak = weakSelf<MoviePlayerView>();
    m_done->addTarget(weak, Runtime::actionOf<MoviePlayerView>([](MoviePlayerView& view, auto) {
                          if (auto player = view.m_player.lock())
                              player->userExited();
                      }),
                      UIKit::ControlEventTouchUpInside);
    m_playPause->addTarget(
        weak, Runtime::actionOf<MoviePlayerView>([](MoviePlayerView& view, auto) { view.playOrPause(); }),
        UIKit::ControlEventTouchUpInside);
    m_transport->addTarget(weak, Runtime::actionOf<MoviePlayerView>([](MoviePlayerView& view, auto) {
                               if (auto player = view.m_player.lock())
                                   player->setFullscreen(!player->isFullscreen(), true);
                           }),
                           UIKit::ControlEventTouchUpInside);
    static_cast<Scrubber&>(*m_scrubber).onScrub = [weak](double fraction) {
        if (auto view = weak.lock())
            view->scrubbed(fraction);
    };
    // Observed by name for any sender, then told apart by identity: a registration holds its
    // sender, and the player holds this view.
    auto& center = Foundation::NotificationCenter::defaultCenter();
    for (const char* name :
         {MoviePlayerPlaybackStateDidChangeNotification, MoviePlayerLoadStateDidChangeNotification,
          MovieDurationAvailableNotification, MoviePlayerPlaybackDidFinishNotification})
        center.addObserver(this, name, {}, [this](const Foundation::Notification& notification) {
            auto player = m_player.lock();
            if (player && notification.object.object() == player)
                refresh();
        });
}

std::string MoviePlayerView::elapsedText(double seconds)
{
    return clockText(std::isfinite(seconds) && seconds > 0 ? long(std::floor(seconds)) : 0);
}

std::string MoviePlayerView::remainingText(double seconds, double duration)
{
    if (!(duration > 0) || !std::isfinite(duration))
        return "--:--";
    double left = std::max(0.0, duration - (std::isfinite(seconds) ? seconds : 0));
    return std::string("-").append(clockText(long(std::ceil(left - 1e-9))));
}

void MoviePlayerView::refresh()
{
    Foundation::checkMainThread();
    auto player = m_player.lock();
    if (!player)
        return;
    arrange(player->controlStyle());
    double duration = player->duration();
    double position = player->currentPlaybackTime();
    m_elapsed->setText(elapsedText(position));
    m_remaining->setText(remainingText(position, duration));
    auto& scrubber = static_cast<Scrubber&>(*m_scrubber);
    scrubber.setEnabled(duration > 0);
    if (!scrubber.isTracking())
        scrubber.setValue(duration > 0 ? position / duration : 0);
    bool moves = moving(player->playbackState());
    static_cast<PlayPauseButton&>(*m_playPause).setPlaying(moves);
    followPlayback(moves);
}

void MoviePlayerView::arrange(MovieControlStyle style)
{
    if (m_arranged == style)
        return;
    m_arranged = style;
    const bool embedded = style == MovieControlStyle::Embedded;
    m_topBar->setHidden(style == MovieControlStyle::None);
    m_panel->setHidden(style != MovieControlStyle::Fullscreen);
    m_done->setHidden(embedded);
    m_transport->setHidden(!embedded);
    (embedded ? m_topBar : m_panel)->addSubview(m_playPause);
    setNeedsLayout();
}

void MoviePlayerView::followPlayback(bool moves)
{
    if (!moves) {
        if (auto timer = std::move(m_timer))
            timer->invalidate();
        return;
    }
    if (m_timer)
        return;
    auto weak = weakSelf<MoviePlayerView>();
    m_timer = Foundation::Timer::scheduled(RefreshInterval, true, [weak](Foundation::Timer&) {
        if (auto view = weak.lock())
            view->refresh();
    });
}

void MoviePlayerView::scrubbed(double fraction)
{
    auto player = m_player.lock();
    if (!player || !(player->duration() > 0))
        return;
    player->setCurrentPlaybackTime(fraction * player->duration());
    refresh();
}

void MoviePlayerView::playOrPause()
{
    auto player = m_player.lock();
    if (!player)
        return;
    if (moving(player->playbackState()))
        player->pause();
    else
        player->play();
    refresh();
}

void MoviePlayerView::layoutSubviews()
{
    View::layoutSubviews();
    Rect area = bounds();
    Float width = area.width();
    if (m_arranged == MovieControlStyle::Embedded) {
        // One bar along the bottom: play/pause, the times around the scrubber, full screen.
        m_topBar->setFrame({0, area.height() - kBarHeight, width, kBarHeight});
        m_playPause->setFrame({2, 0, 44, 44});
        m_elapsed->setFrame({46, 7, 48, 30});
        m_scrubber->setFrame({98, 7, std::max<Float>(0, width - 98 - 104), 30});
        m_remaining->setFrame({std::max<Float>(98, width - 100), 7, 52, 30});
        m_transport->setFrame({std::max<Float>(98, width - 46), 0, 44, 44});
        return;
    }
    m_topBar->setFrame({0, 0, width, kBarHeight});
    m_done->setFrame({6, 7, 62, 30});
    m_elapsed->setFrame({72, 7, 48, 30});
    m_scrubber->setFrame({124, 7, std::max<Float>(0, width - 184), 30});
    m_remaining->setFrame({std::max<Float>(124, width - 56), 7, 52, 30});
    Float panelWidth = std::max<Float>(0, std::min(width - 20, kPanelWidth));
    m_panel->setFrame(
        {(width - panelWidth) / 2, area.height() - kPanelHeight - 12, panelWidth, kPanelHeight});
    m_playPause->setFrame({(panelWidth - 44) / 2, (kPanelHeight - 44) / 2, 44, 44});
}

} // namespace MediaPlayer
