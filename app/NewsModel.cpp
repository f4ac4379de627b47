#include "app/NewsModel.h"

#include "app/Artwork.h"
#include "app/ArtworkType.h"
#include "app/DeviceFamily.h"
#include "libs/datastack/JCFetchRequest.h"
#include "platform/coredata/Predicate.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <array>

using Foundation::Array;
using Foundation::Dictionary;
using Foundation::UserDefaults;
using Foundation::Value;

namespace {

constexpr std::array<NewsType, 3> AllTypes{NewsTypeMovie, NewsTypeTV, NewsTypeMusic};

const char* newsKey(NewsType type)
{
    switch (type) {
    case NewsTypeMovie:
        return kMovieNewsKey;
    case NewsTypeTV:
        return kTVNewsKey;
    case NewsTypeMusic:
        return kMusicNewsKey;
    }
    return kTVNewsKey;
}

const char* badgeKey(NewsType type)
{
    switch (type) {
    case NewsTypeMovie:
        return kMovieNewsBadgeKey;
    case NewsTypeTV:
        return kTVNewsBadgeKey;
    case NewsTypeMusic:
        return kMusicNewsBadgeKey;
    }
    return kTVNewsBadgeKey;
}

int64_t storedCount(NewsType type)
{
    return UserDefaults::standardUserDefaults()->integerForKey(badgeKey(type));
}

// The server writes dates as "2013-08-30"; the rows show "2013/08/30".
std::string displayDate(const Value& date)
{
    if (!date.isString())
        return std::string();
    std::string text = date.string();
    std::replace(text.begin(), text.end(), '-', '/');
    return text;
}

} // namespace

std::shared_ptr<NewsModel> NewsModel::sharedModel()
{
    static const std::shared_ptr<NewsModel> s_shared = std::make_shared<NewsModel>();
    return s_shared;
}

void NewsModel::updateNews(const List& movieNews, const List& tvNews, const List& musicNews)
{
    Foundation::checkMainThread();
    m_movieNews = movieNews;
    m_tvNews = tvNews;
    m_musicNews = musicNews;
    calculateBadgeCounter();
    saveNews(m_movieNews, NewsTypeMovie);
    saveNews(m_tvNews, NewsTypeTV);
    saveNews(m_musicNews, NewsTypeMusic);
    DeviceFamily::current()->updateNewsCount(static_cast<int>(storedBadgeCounter()));
}

void NewsModel::cleanUpNews()
{
    Foundation::checkMainThread();
    updateNews(std::nullopt, std::nullopt, std::nullopt);
    for (NewsType type : AllTypes)
        saveBadgeCounter(0, type);
    saveBadgeCounter(0);
}

void NewsModel::calculateBadgeCounter()
{
    Foundation::checkMainThread();
    // The stored lists are still those of the previous update.
    std::array<int64_t, 3> remembered{};
    std::array<int64_t, 3> fresh{};
    for (NewsType type : AllTypes) {
        remembered[type] = storedCount(type);
        const List& given = type == NewsTypeMovie ? m_movieNews : type == NewsTypeTV ? m_tvNews : m_musicNews;
        if (!given)
            continue;
        Array stored = restoreNews(type);
        fresh[type] = std::count_if(given->begin(), given->end(), [&](const Value& entry) {
            return stored.empty() || std::find(stored.begin(), stored.end(), entry) == stored.end();
        });
    }
    saveBadgeCounter(fresh[NewsTypeMovie] + fresh[NewsTypeTV] + fresh[NewsTypeMusic]);
    for (NewsType type : AllTypes)
        saveBadgeCounter(fresh[type] > 0 ? fresh[type] : remembered[type], type);
    if (auto listener = delegate())
        listener->newsWasUpdated();
}

void NewsModel::requestTVNews()
{
    Foundation::checkMainThread();
    m_formattedTVNews = formattedNews(NewsTypeTV);
    // A copy: the next request rebuilds the model's own rows.
    Array rows = m_formattedTVNews;
    if (auto listener = tvDelegate())
        listener->latesNewsReceive(rows, NewsTypeTV);
}

void NewsModel::requestMovieNews()
{
    Foundation::checkMainThread();
    m_formattedMovieNews = formattedNews(NewsTypeMovie);
    Array rows = m_formattedMovieNews;
    if (auto listener = movieDelegate())
        listener->latesNewsReceive(rows, NewsTypeMovie);
}

Array NewsModel::formattedNews(NewsType type) const
{
    int32_t artworkType = type == NewsTypeTV ? ArtworkTypeTVShow : ArtworkTypeMovie;
    Array rows;
    for (const Value& entry : restoreNews(type)) {
        const Value& identifier = entry["id"];
        if (identifier.isNull())
            continue;
        auto show =
            JCFetchRequest<Artwork>::fetchOneObjectWithPredicate(CoreData::Predicate::predicateWithFormat(
                "(backendId == %d) AND (type == %d)", identifier.intValue(), artworkType));
        if (!show) {
            if (type == NewsTypeTV)
                Foundation::log("Cant find TVShow");
            continue;
        }
        Dictionary row;
        row.set("id", Value(identifier.intValue()));
        // A show without a title or poster gets empty texts: the row's labels and image stay blank.
        row.set("title", Value(show->title()));
        row.set("thumb", Value(show->poster()));
        row.set("date", Value(displayDate(entry["date"])));
        const Value& text = entry["text"];
        row.set("text", text.isString() ? text : Value(std::string()));
        rows.emplace_back(std::move(row));
    }
    return rows;
}

Array NewsModel::restoreNews(NewsType type) const
{
    std::optional<Foundation::Data> archive = UserDefaults::standardUserDefaults()->dataForKey(newsKey(type));
    if (!archive)
        return Array();
    std::optional<Value> list = Foundation::KeyedUnarchiver::unarchiveObjectWithData(*archive);
    return list && list->isArray() ? list->array() : Array();
}

void NewsModel::saveNews(const List& news, NewsType type)
{
    Foundation::checkMainThread();
    if (!news || news->empty())
        return;
    std::optional<Foundation::Data> archive =
        Foundation::KeyedArchiver::archivedDataWithRootObject(Value(*news));
    if (!archive)
        return;
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setObject(Value(std::move(*archive)), newsKey(type));
    defaults->synchronize();
}

int64_t NewsModel::storedBadgeCounter() const
{
    return storedMoviesBadgeCounter() + storedMusicBadgeCounter() + storedTVShowsBadgeCounter();
}

int64_t NewsModel::storedMoviesBadgeCounter() const
{
    return storedCount(NewsTypeMovie);
}

int64_t NewsModel::storedTVShowsBadgeCounter() const
{
    return storedCount(NewsTypeTV);
}

int64_t NewsModel::storedMusicBadgeCounter() const
{
    return storedCount(NewsTypeMusic);
}

void NewsModel::saveBadgeCounter(int64_t count, NewsType type)
{
    Foundation::checkMainThread();
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setInteger(count, badgeKey(type));
    defaults->synchronize();
    saveBadgeCounter(count);
}

void NewsModel::saveBadgeCounter(int64_t)
{
    Foundation::checkMainThread();
    DeviceFamily::current()->updateNewsCount(static_cast<int>(storedBadgeCounter()));
}
