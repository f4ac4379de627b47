// How the episode grid opens the episode popup for a chosen episode
// (+[EpisodePopupVC showForEpisode:withCloseHandler:]): the popup installs its presenter here
// when the toolkit registers its classes; until one is installed, choosing an episode opens
// nothing. The close handler runs once the popup has closed.
//
//     EpisodePopupPresenter::setShared(std::make_shared<PopupPresenter>());
//     EpisodePopupPresenter::shared()->showForEpisode(episode, [table] { table->reloadData(); });
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>

class Episode;

class EpisodePopupPresenter {
public:
    virtual ~EpisodePopupPresenter() = default;

    // The installed presenter, or nothing.
    static std::shared_ptr<EpisodePopupPresenter> shared();
    static void setShared(std::shared_ptr<EpisodePopupPresenter> presenter);

    virtual void showForEpisode(const std::shared_ptr<Episode>& episode,
                                std::function<void()> closeHandler) = 0;
};
