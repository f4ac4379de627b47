#include "CatalogueStoreTestSupport.h"

#include "platform/runtime/Class.h"

#include <algorithm>
#include <functional>
#include <map>
#include <type_traits>

using namespace CatalogueTest;
using Foundation::Date;
using Foundation::Value;

namespace {

// One attribute written through its typed setter and read back, after the store was reopened,
// both by its name and through its typed getter.
struct AttributeCase {
    std::string entity;
    std::string key;
    std::function<void(ManagedObject&)> write;
    std::function<Value(const ManagedObject&)> read;
    Value stored;
    // The stored number's type code ('i' integer 32, 'q' integer 64, 'c' boolean, 'f' float,
    // 'd' double); 0 for texts and dates, which are checked by their value's type.
    char code;
    // What the typed getter answers for a value never set.
    Value unsetRead;
};

template <class R> struct IsOptional : std::false_type {
};
template <class R> struct IsOptional<std::optional<R>> : std::true_type {
};

template <class R> Value typedValue(const R& value)
{
    if constexpr (IsOptional<R>::value)
        return EntityValues::valueOf(value);
    else
        return Value(value);
}

template <class T, class Arg, class R>
AttributeCase attribute(const char* key, void (T::*setter)(Arg), R (T::*getter)() const,
                        std::remove_cvref_t<Arg> written, Value stored, char code)
{
    Value unsetRead;
    if constexpr (!IsOptional<R>::value)
        unsetRead = typedValue(R{});
    return AttributeCase{
        .entity = T::EntityName,
        .key = key,
        .write = [setter, written](ManagedObject& object) { (dynamic_cast<T&>(object).*setter)(written); },
        .read =
            [getter](const ManagedObject& object) {
                return typedValue((dynamic_cast<const T&>(object).*getter)());
            },
        .stored = std::move(stored),
        .code = code,
        .unsetRead = std::move(unsetRead),
    };
}

const Date s_date(1300000000.0);

std::vector<AttributeCase> attributeCases()
{
    const std::string poster = "http://127.0.0.1/posters/1234.jpg";
    return {
        attribute("backendId", &Artwork::setBackendId, &Artwork::backendId, 1234, 1234, 'i'),
        attribute("type", &Artwork::setType, &Artwork::type, 1, 1, 'i'),
        attribute("active", &Artwork::setActive, &Artwork::active, 0, 0, 'i'),
        attribute("title", &Artwork::setTitle, &Artwork::title, "Доктор Хаус", "Доктор Хаус", 0),
        attribute("poster", &Artwork::setPoster, &Artwork::poster, poster, poster, 0),
        attribute("rating", &Artwork::setRating, &Artwork::rating, 8, 8, 'i'),
        attribute("seasonsCount", &Artwork::setSeasonsCount, &Artwork::seasonsCount, 8, 8, 'i'),
        attribute("hasZeroSeason", &Artwork::setHasZeroSeason, &Artwork::hasZeroSeason, true, true, 'c'),
        attribute("descr", &Artwork::setDescr, &Artwork::descr, "Врач-диагност", "Врач-диагност", 0),
        attribute("bannerURL", &Artwork::setBannerURL, &Artwork::bannerURL, "http://127.0.0.1/b.jpg",
                  "http://127.0.0.1/b.jpg", 0),
        attribute("year", &Artwork::setYear, &Artwork::year, "2004", "2004", 0),
        attribute("trailer", &Artwork::setTrailer, &Artwork::trailer, "http://127.0.0.1/t.mp4",
                  "http://127.0.0.1/t.mp4", 0),
        attribute("imdbRating", &Artwork::setImdbRating, &Artwork::imdbRating, 8.7, 8.7, 'd'),
        attribute("inFavorite", &Artwork::setInFavorite, &Artwork::inFavorite, true, true, 'c'),
        attribute("isWatchLater", &Artwork::setIsWatchLater, &Artwork::isWatchLater, true, true, 'c'),
        attribute("favoriteDate", &Artwork::setFavoriteDate, &Artwork::favoriteDate, s_date, s_date, 0),
        attribute("inFavoriteCount", &Artwork::setInFavoriteCount, &Artwork::inFavoriteCount, 2, 2, 'i'),
        attribute("lastViewedSeasonNumber", &Artwork::setLastViewedSeasonNumber,
                  &Artwork::lastViewedSeasonNumber, -1, -1, 'i'),
        attribute("initialPlaybackTime", &Artwork::setInitialPlaybackTime, &Artwork::initialPlaybackTime,
                  1234.5, 1234.5, 'd'),
        attribute("playbackProgress", &Artwork::setPlaybackProgress, &Artwork::playbackProgress, 0.25f, 0.25f,
                  'f'),

        attribute("backendId", &Category::setBackendId, &Category::backendId, 7, 7, 'i'),
        attribute("title", &Category::setTitle, &Category::title, "Драма", "Драма", 0),

        attribute("number", &Season::setNumber, &Season::number, 0, 0, 'i'),
        attribute("parentId", &Season::setParentId, &Season::parentId, 1234, 1234, 'i'),

        attribute("parentId", &Episode::setParentId, &Episode::parentId, 1234, 1234, 'i'),
        attribute("seasonNumber", &Episode::setSeasonNumber, &Episode::seasonNumber, 2, 2, 'i'),
        attribute("episodeNumber", &Episode::setEpisodeNumber, &Episode::episodeNumber, 7, 7, 'i'),
        attribute("title", &Episode::setTitle, &Episode::title, "", "", 0),
        attribute("thumbURL", &Episode::setThumbURL, &Episode::thumbURL, "http://127.0.0.1/s.jpg",
                  "http://127.0.0.1/s.jpg", 0),
        attribute("languagesWasStored", &Episode::setLanguagesWasStored, &Episode::languagesWasStored, true,
                  true, 'c'),
        attribute("initialPlaybackTime", &Episode::setInitialPlaybackTime, &Episode::initialPlaybackTime,
                  61.5, 61.5, 'd'),
        attribute("playbackProgress", &Episode::setPlaybackProgress, &Episode::playbackProgress, 0.5f, 0.5f,
                  'f'),

        attribute("backendId", &Language::setBackendId, &Language::backendId, 555, 555, 'i'),
        attribute("artworkType", &Language::setArtworkType, &Language::artworkType, 1, 1, 'i'),
        attribute("isActive", &Language::setIsActive, &Language::isActive, true, true, 'c'),
        attribute("languageName", &Language::setLanguageName, &Language::languageName, "RU", "RU", 0),
        attribute("vkLink", &Language::setVkLink, &Language::vkLink, "https://127.0.0.1/video_ext.php?oid=1",
                  "https://127.0.0.1/video_ext.php?oid=1", 0),
        attribute("parseError", &Language::setParseError, &Language::parseError, true, true, 'c'),
        attribute("parseNetworkError", &Language::setParseNetworkError, &Language::parseNetworkError, -1009,
                  -1009, 'i'),
        attribute("alreadyDownloaded", &Language::setAlreadyDownloaded, &Language::alreadyDownloaded, true,
                  true, 'c'),
        attribute("downloadedDate", &Language::setDownloadedDate, &Language::downloadedDate, s_date, s_date,
                  0),
        attribute("artworkTitle", &Language::setArtworkTitle, &Language::artworkTitle, "Хаус - Сезон 2",
                  "Хаус - Сезон 2", 0),
        attribute("fromExUa", &Language::setFromExUa, &Language::fromExUa, false, false, 'c'),

        attribute("langId", &Quality::setLangId, &Quality::langId, 555, 555, 'i'),
        attribute("qualityName", &Quality::setQualityName, &Quality::qualityName, "(2)Среднее", "(2)Среднее",
                  0),
        attribute("directURL", &Quality::setDirectURL, &Quality::directURL, "http://127.0.0.1/v.480.mp4",
                  "http://127.0.0.1/v.480.mp4", 0),
        attribute("fileSize", &Quality::setFileSize, &Quality::fileSize, "12 мб", "12 мб", 0),
        attribute("fileBytes", &Quality::setFileBytes, &Quality::fileBytes, 12582912.0, 12582912.0, 'd'),

        attribute("languageId", &Download::setLanguageId, &Download::languageId, 555, 555, 'i'),
        attribute("artworkType", &Download::setArtworkType, &Download::artworkType, 1, 1, 'i'),
        attribute("title", &Download::setTitle, &Download::title, "Пилот", "Пилот", 0),
        attribute("postal", &Download::setPostal, &Download::postal, poster, poster, 0),
        attribute("fileUrl", &Download::setFileUrl, &Download::fileUrl, "http://127.0.0.1/v.720.mp4",
                  "http://127.0.0.1/v.720.mp4", 0),
        // Beyond 32 bits: files of several gigabytes.
        attribute("fileSize", &Download::setFileSize, &Download::fileSize, 5000000000LL, 5000000000LL, 'q'),
        attribute("isPaused", &Download::setIsPaused, &Download::isPaused, true, true, 'c'),
        attribute("isWaiting", &Download::setIsWaiting, &Download::isWaiting, false, false, 'c'),
        attribute("storedProgress", &Download::setStoredProgress, &Download::storedProgress, 0.375, 0.375,
                  'd'),
        attribute("createDate", &Download::setCreateDate, &Download::createDate, s_date, s_date, 0),
    };
}

const std::vector<std::string> s_entities{"Artwork",  "Category", "Season",  "Episode",
                                          "Language", "Quality",  "Download"};

} // namespace

TEST_F(CatalogueStoreTest, EveryAttributeRoundTripsThroughTheFileWithItsKind)
{
    const auto cases = attributeCases();
    std::map<std::string, std::shared_ptr<ManagedObject>> objects;
    for (const auto& entity : s_entities)
        objects[entity] = context->insertNewObject(entity);
    for (const auto& c : cases)
        c.write(*objects.at(c.entity));
    saveAndReopen();

    CoreData::FetchRequest request;
    for (const auto& entity : s_entities) {
        request.setEntityName(entity);
        auto found = context->fetchObjects(request);
        ASSERT_TRUE(found && found->size() == 1) << entity;
        objects[entity] = found->front();
        EXPECT_EQ(objects[entity]->className(), entity);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entity + "." + c.key);
        const Value stored = objects.at(c.entity)->valueForKey(c.key);
        EXPECT_EQ(stored, c.stored) << stored.description();
        EXPECT_EQ(stored.type(), c.stored.type());
        EXPECT_EQ(stored.objCType(), c.code);
        const Value read = c.read(*objects.at(c.entity));
        EXPECT_EQ(read, c.stored) << read.description();
    }

    // The table above is the whole schema: no attribute untested, none missing.
    for (const auto* entity : context->managedObjectModel()->entities())
        for (const auto& attribute : entity->attributes())
            EXPECT_EQ(std::count_if(cases.begin(), cases.end(),
                                    [&](const auto& c) {
                                        return c.entity == entity->name() && c.key == attribute.name;
                                    }),
                      1)
                << entity->name() << "." << attribute.name;
    size_t declared = 0;
    for (const auto* entity : context->managedObjectModel()->entities())
        declared += entity->attributes().size();
    EXPECT_EQ(declared, cases.size());
}

TEST_F(CatalogueStoreTest, AttributesNeverSetStayNilAndReadAsEmpty)
{
    for (const auto& entity : s_entities)
        context->insertNewObject(entity);
    saveAndReopen();

    CoreData::FetchRequest request;
    std::map<std::string, std::shared_ptr<ManagedObject>> objects;
    for (const auto& entity : s_entities) {
        request.setEntityName(entity);
        auto found = context->fetchObjects(request);
        ASSERT_TRUE(found && found->size() == 1) << entity;
        objects[entity] = found->front();
    }
    for (const auto& c : attributeCases()) {
        SCOPED_TRACE(c.entity + "." + c.key);
        EXPECT_TRUE(objects.at(c.entity)->valueForKey(c.key).isNull());
        const Value read = c.read(*objects.at(c.entity));
        EXPECT_EQ(read, c.unsetRead) << read.description();
        EXPECT_EQ(read.type(), c.unsetRead.type());
    }
}

TEST(CatalogueModel, RegistersTheEntityClassesUnderTheEntityNames)
{
    CatalogueModel::makeModel();
    for (const auto& entity : s_entities) {
        auto cls = Runtime::classNamed(entity);
        ASSERT_TRUE(cls) << entity;
        EXPECT_TRUE(cls->isSubclassOf("NSManagedObject")) << entity;
    }
}
