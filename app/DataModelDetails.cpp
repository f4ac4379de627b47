// The show-details and episode-details imports of the catalogue model.
#include "app/Artwork.h"
#include "app/ArtworkType.h"
#include "app/DataModel.h"
#include "app/Episode.h"
#include "app/Helper.h"
#include "app/Language.h"
#include "app/Season.h"
#include "app/UpdateCacheModel.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/JCFetchRequest.h"
#include "platform/coredata/ManagedObjectID.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"

#include <algorithm>
#include <utility>
#include <vector>

using CoreData::Predicate;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

template <class T> void takeOut(std::vector<std::shared_ptr<T>>& objects, const std::shared_ptr<T>& object)
{
    std::erase_if(objects, [&](const std::shared_ptr<T>& candidate) {
        return candidate == object || candidate->objectID()->isEqual(*object->objectID());
    });
}

std::shared_ptr<Episode> fetchOrCreateEpisode(int32_t show, int32_t season, int32_t number,
                                              const DataStack::Context& context)
{
    auto episode = JCFetchRequest<Episode>::fetchOrCreateOneObjectWithPredicate(
        Predicate::predicateWithFormat("(parentId == %d) AND (seasonNumber == %d) AND (episodeNumber == %d)",
                                       show, season, number),
        context);
    if (episode) {
        episode->setParentId(show);
        episode->setSeasonNumber(season);
        episode->setEpisodeNumber(number);
    }
    return episode;
}

} // namespace

void DataModel::updateTVShowWithId(const Value& tvShowId, const Dictionary& data, const Value& seasonNumber,
                                   DetailsStored stored)
{
    importShowDetails(tvShowId, data, seasonNumber, false, std::move(stored));
}

void DataModel::updateTVShowForLatestEpisodeWithId(const Value& tvShowId, const Dictionary& data,
                                                   const Value& seasonNumber, DetailsStored stored)
{
    importShowDetails(tvShowId, data, seasonNumber, true, std::move(stored));
}

void DataModel::importShowDetails(const Value& tvShowId, const Dictionary& data, const Value& seasonNumber,
                                  bool forLatestEpisode, DetailsStored stored)
{
    auto model = self<DataModel>();
    DataStack::saveWithBlock(
        [model, tvShowId, data, seasonNumber](const DataStack::Context& context) {
            model->updateTVShowWithId(tvShowId, data, seasonNumber, context);
        },
        [model, tvShowId, forLatestEpisode, stored = std::move(stored)](bool, const Foundation::ErrorPtr&) {
            auto delegate = model->tvShowDelegate();
            if (forLatestEpisode) {
                if (delegate)
                    delegate->tvShowInfoForLatestEpisodeUpdated(tvShowId);
            } else if (delegate && delegate->implementsTvShowInfoUpdated()) {
                delegate->tvShowInfoUpdated(tvShowId);
            } else {
                Foundation::log("Do not respond");
            }
            if (stored)
                stored();
        });
}

void DataModel::updateTVShowWithId(const Value& tvShowId, const Dictionary& data, const Value& seasonNumber,
                                   const Context& context)
{
    const int32_t showId = tvShowId.intValue();
    const int32_t number = seasonNumber.intValue();
    auto show = JCFetchRequest<Artwork>::fetchOneObjectWithPredicate(
        Predicate::predicateWithFormat("(backendId == %d) AND (type == %d)", showId,
                                       int32_t(ArtworkTypeTVShow)),
        context);
    if (!show)
        return;
    show->setDescr(data["description"].optionalString());
    show->setBannerURL(data["banner"].optionalString());

    Dictionary titles;
    const Value& titlesValue = data["titles"];
    if (titlesValue.isArray() && !titlesValue.array().empty())
        titles.set("0", titlesValue.array().front());
    else if (titlesValue.isDictionary())
        titles = titlesValue.dictionary();

    // Episode number text and still address, as the answer lists them.
    std::vector<std::pair<std::string, Value>> stills;
    const Value& thumbs = data["thumbs"];
    if (thumbs.isArray() && !thumbs.array().empty())
        stills.emplace_back("0", thumbs.array().front());
    else if (thumbs.isDictionary())
        for (const auto& [key, still] : thumbs.dictionary())
            stills.emplace_back(key, still);

    if ((thumbs.isArray() && !thumbs.array().empty()) || thumbs.isDictionary()) {
        auto season = JCFetchRequest<Season>::fetchOrCreateOneObjectWithPredicate(
            Predicate::predicateWithFormat("(parentId == %d) AND (number == %d)", showId, number), context);
        if (season) {
            season->setParentId(showId);
            season->setNumber(number);
            std::vector<std::shared_ptr<Episode>> stale = season->episodes();
            for (const auto& [key, still] : stills) {
                auto episode = fetchOrCreateEpisode(showId, number, Foundation::intValue(key), context);
                if (!episode)
                    continue;
                episode->setThumbURL(still.optionalString());
                episode->setTitle(titles[key].optionalString());
                takeOut(stale, episode);
                episode->setSeason(season);
            }
            for (const auto& episode : stale)
                context->deleteObject(episode);
            show->addSeasonsObject(season);
        }
    }
    UpdateCacheModel::tvShowUpdated(Value(show->backendId()), seasonNumber);
}

void DataModel::updateEpisodeDetailsWithTVShowId(const Value& tvShowId, const Value& seasonNumber,
                                                 const Value& episodeNumber, const Dictionary& detailsData,
                                                 SaveCompletion completion)
{
    const Value& list = detailsData["data"];
    if (!list.isArray() || list.array().empty()) {
        if (completion)
            completion(false);
        return;
    }
    Foundation::Array entries = list.array();
    DataStack::saveWithBlock(
        [tvShowId, seasonNumber, episodeNumber, entries](const DataStack::Context& context) {
            auto episode = fetchOrCreateEpisode(tvShowId.intValue(), seasonNumber.intValue(),
                                                episodeNumber.intValue(), context);
            if (!episode)
                return;
            std::vector<std::shared_ptr<Language>> old = episode->languages();
            for (const Value& entry : entries) {
                if (!entry.isDictionary())
                    continue;
                if (!episode->languagesWasStored())
                    episode->setLanguagesWasStored(true);
                int32_t backendId = entry["id"].intValue();
                auto language = JCFetchRequest<Language>::fetchOrCreateOneObjectWithPredicate(
                    Predicate::predicateWithFormat("(backendId == %d) && (artworkType == %d)", backendId,
                                                   int32_t(ArtworkTypeTVShow)),
                    context);
                if (!language)
                    continue;
                language->setBackendId(backendId);
                language->setIsActive(entry["active"].boolValue());
                const Value& name = entry["lang"];
                language->setLanguageName(
                    name.isString() ? std::optional<std::string>(Foundation::uppercase(name.string()))
                                    : std::nullopt);
                language->setVkLink(Helper::episodeVKLink(entry, tvShowId, seasonNumber, episodeNumber));
                language->setArtworkType(ArtworkTypeTVShow);
                episode->addLanguagesObject(language);
                takeOut(old, language);
            }
            for (const auto& language : old)
                language->setIsActive(false);
        },
        [completion = std::move(completion)](bool saved, const Foundation::ErrorPtr&) {
            if (completion)
                completion(saved);
        });
}
