#include "app/Language.h"

#include "app/Artwork.h"
#include "app/Episode.h"
#include "app/Quality.h"
#include "platform/coredata/SortDescriptor.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"

#include <algorithm>

std::shared_ptr<Artwork> Language::artwork() const
{
    return toOne<Artwork>("artwork");
}

void Language::setArtwork(const std::shared_ptr<Artwork>& artwork)
{
    setToOne("artwork", artwork);
}

std::shared_ptr<Episode> Language::episode() const
{
    return toOne<Episode>("episode");
}

void Language::setEpisode(const std::shared_ptr<Episode>& episode)
{
    setToOne("episode", episode);
}

std::vector<std::shared_ptr<Quality>> Language::qualities() const
{
    return toMany<Quality>("qualities");
}

void Language::addQualitiesObject(const std::shared_ptr<Quality>& quality)
{
    addToMany("qualities", quality);
}

void Language::removeQualitiesObject(const std::shared_ptr<Quality>& quality)
{
    removeFromMany("qualities", quality);
}

std::string Language::translatedLanguage() const
{
    const std::string name = languageName();
    if (name == "EN")
        return "Англ";
    if (name == "RU")
        return "Рус";
    return name;
}

std::vector<std::shared_ptr<Quality>> Language::sortedQualities() const
{
    auto out = qualities();
    const CoreData::SortDescriptor byName("qualityName");
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
        return byName.compareObject(Foundation::Value(a), Foundation::Value(b)) ==
               Foundation::ComparisonResult::Ascending;
    });
    return out;
}

std::string Language::downloadedFileTitle() const
{
    const auto episode = this->episode();
    const std::string code = Foundation::uppercase(languageName());
    const std::string title = episode ? episode->title() : std::string();
    if (!title.empty())
        return Foundation::format("%@. (%@)", title, code);
    // A movie's voice-over has no episode: its number reads as nil, as the platform prints it.
    const Foundation::Value number = episode ? episode->valueForKey("episodeNumber") : Foundation::Value();
    return Foundation::format("%@ %@. (%@)", Foundation::localizedString("Episode"), number, code);
}

std::optional<std::string> Language::downloadedFileThumbnail() const
{
    const auto episode = this->episode();
    return episode ? EntityValues::optionalText(episode->valueForKey("thumbURL")) : std::nullopt;
}
