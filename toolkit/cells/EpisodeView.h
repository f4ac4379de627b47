// One episode in a season's grid: the still with a spinner while it loads, "number. title",
// a small mark when the episode has been downloaded in one of its offered voice-overs, and a
// thin bar of how much of it has been watched. Row layouts (nibs) place the tile, its still,
// title and spinner; the tile makes the mark, the device's bar and the touch button itself:
//
//                 tablet                                      phone
//   mark          "AlreadyDownloadedIcon_iPad" 14, 130, 16x16  "AlreadyDownloadedIcon_iPhone" 4, 79, 14x14
//   bar           PlaybackProgressView_iPad 150, 130, 44x14    PlaybackProgressView_iPhone 118, 83, 37x8
//   touch button  the whole tile, tag 10, on top               the same
//
// The row cell hands it an episode with setEpisode and the section as its delegate; a tap
// reports the episode. The tile keeps its mark current between fills: it listens for the
// download and removal notifications of its episode ("successfulEpisodeDownloadNotification",
// "successfulEpisodeRemoveNotification") for as long as it lives.
//
// A still that cannot be had (no address, not an address, a failed download) shows
// "EpisodeDefaultThumb" and stops the spinner.
//
// Main-thread objects.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Outlet.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"
#include "toolkit/cells/EpisodeViewDelegate.h"
#include "toolkit/playback/PlaybackProgressView_iPad.h"
#include "toolkit/playback/PlaybackProgressView_iPhone.h"

#include <memory>

class Episode;

class EpisodeView : public Foundation::Named<EpisodeView, "EpisodeView", UIKit::View> {
public:
    static constexpr int TouchButtonTag = 10;
    static constexpr const char* StandInStill = "EpisodeDefaultThumb";

    ~EpisodeView() override;

    // The mark (invisible), the notifications, the device's bar and the touch button, in that
    // order.
    void initWithCoder() override;

    Foundation::Outlet<UIKit::Label> titleLabel{this, "titleLabel"};
    // A spinner of either kind (detail/Spinners.h).
    Foundation::Outlet<UIKit::View> indicatorView{this, "indicatorView"};
    Foundation::Outlet<UIKit::ImageView> episodeImageView{this, "episodeImageView"};
    const std::shared_ptr<UIKit::ImageView>& downloadedImageView() const { return m_downloadedImageView; }
    // Only the device's bar exists: the tablet's, or the phone's.
    const std::shared_ptr<PlaybackProgressView_iPad>& playbackProgressView() const
    {
        return m_playbackProgressView;
    }
    const std::shared_ptr<PlaybackProgressView_iPhone>& playbackProgressView_iPhone() const
    {
        return m_playbackProgressView_iPhone;
    }
    std::shared_ptr<EpisodeViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<EpisodeViewDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<Episode>& episode() const { return m_episode; }

    // The episode (kept), the mark, the bar, the still and the title, from the store.
    void setEpisode(const std::shared_ptr<Episode>& episode);
    // Tells the delegate of the episode.
    void episodeButtonClicked();
    // The mark shows (hides) when the notification names this tile's episode: its show's
    // backendId, season and episode number.
    void episodeDownloadStatusChanged(const Foundation::Notification& notification);
    void episodeRemoved(const Foundation::Notification& notification);

    // The title in "HelveticaNeue-Bold" 14, whatever the layout set.
    void layoutSubviews() override;

private:
    bool namesThisEpisode(const Foundation::Notification& notification) const;

    std::shared_ptr<UIKit::ImageView> m_downloadedImageView;
    std::weak_ptr<EpisodeViewDelegate> m_delegate;
    std::shared_ptr<Episode> m_episode;
    std::shared_ptr<PlaybackProgressView_iPhone> m_playbackProgressView_iPhone;
    std::shared_ptr<PlaybackProgressView_iPad> m_playbackProgressView;
};
