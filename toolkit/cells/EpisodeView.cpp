#include "toolkit/cells/EpisodeView.h"

#include "app/DownloadModel.h"
#include "app/Episode.h"
#include "app/Language.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "toolkit/cells/detail/TilePicture.h"

#include <algorithm>

EpisodeView::~EpisodeView()
{
    Foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void EpisodeView::initWithCoder()
{
    View::initWithCoder();
    const bool tablet = Toolkit::detail::isTablet();
    m_downloadedImageView = std::make_shared<UIKit::ImageView>(
        UIKit::Image::imageNamed(tablet ? "AlreadyDownloadedIcon_iPad" : "AlreadyDownloadedIcon_iPhone"));
    m_downloadedImageView->setFrame(tablet ? Rect{14, 130, 16, 16} : Rect{4, 79, 14, 14});
    m_downloadedImageView->setAlpha(0);
    addSubview(m_downloadedImageView);

    auto& center = Foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<EpisodeView> weak = weakSelf<EpisodeView>();
    center.addObserver(this, kSuccessfulEpisodeDownloadNotification, {},
                       [weak](const Foundation::Notification& notification) {
                           if (auto tile = weak.lock())
                               tile->episodeDownloadStatusChanged(notification);
                       });
    center.addObserver(this, kSuccessfulEpisodeRemoveNotification, {},
                       [weak](const Foundation::Notification& notification) {
                           if (auto tile = weak.lock())
                               tile->episodeRemoved(notification);
                       });

    if (tablet) {
        m_playbackProgressView = PlaybackProgressView_iPad::create({150, 130, 44, 14});
        addSubview(m_playbackProgressView);
    } else {
        m_playbackProgressView_iPhone = PlaybackProgressView_iPhone::create({118, 83, 37, 8});
        addSubview(m_playbackProgressView_iPhone);
    }

    auto button =
        Foundation::Object::create<UIKit::Button>(Rect{0, 0, frame().size.width, frame().size.height});
    button->setTag(TouchButtonTag);
    button->setBackgroundColor(UIKit::Color::clearColor());
    button->addTarget(
        weak, Runtime::actionOf<EpisodeView>([](EpisodeView& tile, auto) { tile.episodeButtonClicked(); }),
        UIKit::ControlEventTouchUpInside);
    addSubview(button);
}

void EpisodeView::setEpisode(const std::shared_ptr<Episode>& episode)
{
    Foundation::checkMainThread();
    m_episode = episode;
    if (!episode)
        return;

    int downloaded = 0;
    for (const auto& language : episode->activeLanguages())
        downloaded += language->alreadyDownloaded() ? 1 : 0;
    // The count of downloaded voice-overs is the mark's alpha: one or more shows it fully.
    if (m_downloadedImageView)
        m_downloadedImageView->setAlpha(std::min(1.0, double(downloaded)));

    float watched = episode->playbackProgress();
    std::shared_ptr<UIKit::View> bar = m_playbackProgressView;
    if (!bar)
        bar = m_playbackProgressView_iPhone;
    if (bar)
        bar->setAlpha(watched > 0 ? 1 : 0);
    if (m_playbackProgressView)
        m_playbackProgressView->setProgress(watched > 0 ? watched : 0);
    if (m_playbackProgressView_iPhone)
        m_playbackProgressView_iPhone->setProgress(watched > 0 ? watched : 0);

    Toolkit::detail::loadTilePicture(episodeImageView(), indicatorView(), episode->thumbURL(), StandInStill);

    if (auto title = titleLabel()) {
        std::string name = episode->title();
        title->setText(Foundation::format("%@. %@", episode->episodeNumber(),
                                          name.empty() ? Foundation::localizedString("Episode") : name));
    }
}

void EpisodeView::episodeButtonClicked()
{
    if (auto delegate = this->delegate())
        delegate->episodeSelected(m_episode);
}

bool EpisodeView::namesThisEpisode(const Foundation::Notification& notification) const
{
    if (!m_episode)
        return false;
    const Foundation::Value& info = notification.object;
    return info["parentId"].intValue() == m_episode->parentId() &&
           info["episodeNumber"].intValue() == m_episode->episodeNumber() &&
           info["seasonNumber"].intValue() == m_episode->seasonNumber();
}

void EpisodeView::episodeDownloadStatusChanged(const Foundation::Notification& notification)
{
    if (namesThisEpisode(notification) && m_downloadedImageView)
        m_downloadedImageView->setAlpha(1);
}

void EpisodeView::episodeRemoved(const Foundation::Notification& notification)
{
    if (namesThisEpisode(notification) && m_downloadedImageView)
        m_downloadedImageView->setAlpha(0);
}

void EpisodeView::layoutSubviews()
{
    View::layoutSubviews();
    if (auto title = titleLabel())
        title->setFont(UIKit::Font::fontWithName("HelveticaNeue-Bold", 14));
}
