#include "app/CatalogueModel.h"

#include "app/Artwork.h"
#include "app/Category.h"
#include "app/Download.h"
#include "app/Episode.h"
#include "app/Language.h"
#include "app/Quality.h"
#include "app/Season.h"
#include "platform/coredata/BundleModels.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Properties.h"

#include <mutex>

namespace CatalogueModel {

namespace {

using CoreData::AttributeType;
using CoreData::DeleteRule;

template <class T> void registerEntityClass()
{
    Runtime::registerClass(CoreData::ManagedObject::classDescription<T>(T::EntityName));
}

void attribute(CoreData::EntityDescription& entity, const char* name, AttributeType type,
               bool indexed = false)
{
    entity.addAttribute({.name = name, .type = type, .indexed = indexed});
}

void relationship(CoreData::EntityDescription& entity, const char* name, const char* destination,
                  const char* inverse, bool toMany, DeleteRule rule)
{
    entity.addRelationship({.name = name,
                            .destinationEntityName = destination,
                            .inverseName = inverse,
                            .toMany = toMany,
                            .deleteRule = rule});
}

constexpr bool Indexed = true;
constexpr bool ToMany = true;
constexpr bool ToOne = false;

} // namespace

void registerEntityClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerEntityClass<Artwork>();
        registerEntityClass<Category>();
        registerEntityClass<Season>();
        registerEntityClass<Episode>();
        registerEntityClass<Language>();
        registerEntityClass<Quality>();
        registerEntityClass<Download>();
        // The library screens read these by key, as they read attributes.
        Runtime::registerProperty(Language::EntityName, "downloadedFileTitle",
                                  Runtime::getterOf<Language>([](const Language& language) {
                                      return Foundation::Value(language.downloadedFileTitle());
                                  }));
        Runtime::registerProperty(Language::EntityName, "downloadedFileThumbnail",
                                  Runtime::getterOf<Language>([](const Language& language) {
                                      return EntityValues::valueOf(language.downloadedFileThumbnail());
                                  }));
    });
}

std::shared_ptr<CoreData::ManagedObjectModel> makeModel()
{
    registerEntityClasses();
    // Each natural key is indexed on its most selective column only: the store keeps one index
    // per column and has no statistics, so an index on a column shared by nearly every row
    // (an artwork type, a season number) could be the one a look-up walks.
    auto model = CoreData::ManagedObjectModel::create();

    // Shows keep their seasons (and, through them, their episodes); voice-overs outlive the
    // episodes and movies they hang on, because a downloaded file is tracked by its voice-over
    // and an episode dropped by one details answer may come back with the next.
    auto& artwork = model->addEntity(Artwork::EntityName);
    attribute(artwork, "backendId", AttributeType::Integer32, Indexed);
    attribute(artwork, "type", AttributeType::Integer32);
    attribute(artwork, "active", AttributeType::Integer32);
    attribute(artwork, "title", AttributeType::String);
    attribute(artwork, "poster", AttributeType::String);
    attribute(artwork, "rating", AttributeType::Integer32);
    attribute(artwork, "seasonsCount", AttributeType::Integer32);
    attribute(artwork, "hasZeroSeason", AttributeType::Boolean);
    attribute(artwork, "descr", AttributeType::String);
    attribute(artwork, "bannerURL", AttributeType::String);
    attribute(artwork, "year", AttributeType::String);
    attribute(artwork, "trailer", AttributeType::String);
    attribute(artwork, "imdbRating", AttributeType::Double);
    attribute(artwork, "inFavorite", AttributeType::Boolean);
    attribute(artwork, "isWatchLater", AttributeType::Boolean);
    attribute(artwork, "favoriteDate", AttributeType::Date);
    attribute(artwork, "inFavoriteCount", AttributeType::Integer32);
    attribute(artwork, "lastViewedSeasonNumber", AttributeType::Integer32);
    attribute(artwork, "initialPlaybackTime", AttributeType::Double);
    attribute(artwork, "playbackProgress", AttributeType::Float);
    relationship(artwork, "categories", Category::EntityName, "artworks", ToMany, DeleteRule::Nullify);
    relationship(artwork, "languages", Language::EntityName, "artwork", ToMany, DeleteRule::Nullify);
    relationship(artwork, "seasons", Season::EntityName, "artworks", ToMany, DeleteRule::Cascade);

    auto& category = model->addEntity(Category::EntityName);
    attribute(category, "backendId", AttributeType::Integer32, Indexed);
    attribute(category, "title", AttributeType::String);
    relationship(category, "artworks", Artwork::EntityName, "categories", ToMany, DeleteRule::Nullify);

    auto& season = model->addEntity(Season::EntityName);
    attribute(season, "number", AttributeType::Integer32);
    attribute(season, "parentId", AttributeType::Integer32, Indexed);
    relationship(season, "artworks", Artwork::EntityName, "seasons", ToOne, DeleteRule::Nullify);
    relationship(season, "episodes", Episode::EntityName, "season", ToMany, DeleteRule::Cascade);

    auto& episode = model->addEntity(Episode::EntityName);
    attribute(episode, "parentId", AttributeType::Integer32, Indexed);
    attribute(episode, "seasonNumber", AttributeType::Integer32);
    attribute(episode, "episodeNumber", AttributeType::Integer32);
    attribute(episode, "title", AttributeType::String);
    attribute(episode, "thumbURL", AttributeType::String);
    attribute(episode, "languagesWasStored", AttributeType::Boolean);
    attribute(episode, "initialPlaybackTime", AttributeType::Double);
    attribute(episode, "playbackProgress", AttributeType::Float);
    relationship(episode, "season", Season::EntityName, "episodes", ToOne, DeleteRule::Nullify);
    relationship(episode, "languages", Language::EntityName, "episode", ToMany, DeleteRule::Nullify);

    auto& language = model->addEntity(Language::EntityName);
    attribute(language, "backendId", AttributeType::Integer32, Indexed);
    attribute(language, "artworkType", AttributeType::Integer32);
    attribute(language, "isActive", AttributeType::Boolean);
    attribute(language, "languageName", AttributeType::String);
    attribute(language, "vkLink", AttributeType::String);
    attribute(language, "parseError", AttributeType::Boolean);
    attribute(language, "parseNetworkError", AttributeType::Integer32);
    attribute(language, "alreadyDownloaded", AttributeType::Boolean);
    attribute(language, "downloadedDate", AttributeType::Date);
    attribute(language, "artworkTitle", AttributeType::String);
    attribute(language, "fromExUa", AttributeType::Boolean);
    relationship(language, "artwork", Artwork::EntityName, "languages", ToOne, DeleteRule::Nullify);
    relationship(language, "episode", Episode::EntityName, "languages", ToOne, DeleteRule::Nullify);
    relationship(language, "qualities", Quality::EntityName, "language", ToMany, DeleteRule::Cascade);

    auto& quality = model->addEntity(Quality::EntityName);
    attribute(quality, "langId", AttributeType::Integer32, Indexed);
    attribute(quality, "qualityName", AttributeType::String);
    attribute(quality, "directURL", AttributeType::String);
    attribute(quality, "fileSize", AttributeType::String);
    attribute(quality, "fileBytes", AttributeType::Double);
    relationship(quality, "language", Language::EntityName, "qualities", ToOne, DeleteRule::Nullify);

    auto& download = model->addEntity(Download::EntityName);
    attribute(download, "languageId", AttributeType::Integer32, Indexed);
    attribute(download, "artworkType", AttributeType::Integer32);
    attribute(download, "title", AttributeType::String);
    attribute(download, "postal", AttributeType::String);
    attribute(download, "fileUrl", AttributeType::String);
    attribute(download, "fileSize", AttributeType::Integer64);
    attribute(download, "isPaused", AttributeType::Boolean);
    attribute(download, "isWaiting", AttributeType::Boolean);
    attribute(download, "storedProgress", AttributeType::Double);
    attribute(download, "createDate", AttributeType::Date);

    return model;
}

void registerBundleModel()
{
    CoreData::BundleModels::registerModel(ResourceName, &makeModel);
}

} // namespace CatalogueModel
