// Who hears of a tap on an episode tile (EpisodeView): the episode grid section, which opens
// the episode popup.
#pragma once

#include <memory>

class Episode;

class EpisodeViewDelegate {
public:
    virtual ~EpisodeViewDelegate() = default;

    // episodeSelected:
    virtual void episodeSelected(const std::shared_ptr<Episode>& episode) = 0;
};
