// The news feed: short notes about shows ({"id": show backendId, "date", "text"}) that arrive
// with every catalogue update (and from the seed at a clean install). The model keeps the latest
// list of each news type in the user defaults, counts the entries that are new since the
// previous list as that type's unread badge, tells the hub the badge total for the tab bars, and
// builds the news screens' display rows by joining each entry with its show in the store.
//
//     NewsModel::sharedModel()->updateNews(std::nullopt, tvNews, std::nullopt);
//     model->setTvDelegate(screen);
//     model->requestTVNews();     // the screen receives latesNewsReceive(rows, NewsTypeTV)
//
// Lists are values: the in-memory lists are what the last update gave (absent for none), the
// rows are always built from the stored lists, and listeners get copies. Main thread only.
#pragma once

#include "app/NewsModelDelegate.h"
#include "app/NewsType.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>

inline constexpr const char* kMovieNewsKey = "movie_news";
inline constexpr const char* kTVNewsKey = "tv_news";
inline constexpr const char* kMusicNewsKey = "music_news";
inline constexpr const char* kMovieNewsBadgeKey = "movie_news_badge";
inline constexpr const char* kTVNewsBadgeKey = "tv_news_badge";
inline constexpr const char* kMusicNewsBadgeKey = "music_news_badge";

class NewsModel {
public:
    using List = std::optional<Foundation::Array>;

    static std::shared_ptr<NewsModel> sharedModel();

    const List& tvNews() const { return m_tvNews; }
    void setTvNews(List news) { m_tvNews = std::move(news); }
    const List& movieNews() const { return m_movieNews; }
    void setMovieNews(List news) { m_movieNews = std::move(news); }
    const List& musicNews() const { return m_musicNews; }
    void setMusicNews(List news) { m_musicNews = std::move(news); }

    std::shared_ptr<NewsModelDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<NewsModelDelegate>& delegate) { m_delegate = delegate; }
    std::shared_ptr<NewsModelDelegate> tvDelegate() const { return m_tvDelegate.lock(); }
    void setTvDelegate(const std::shared_ptr<NewsModelDelegate>& delegate) { m_tvDelegate = delegate; }
    std::shared_ptr<NewsModelDelegate> movieDelegate() const { return m_movieDelegate.lock(); }
    void setMovieDelegate(const std::shared_ptr<NewsModelDelegate>& delegate) { m_movieDelegate = delegate; }
    // Registered for music rows; nothing is ever sent to it.
    std::shared_ptr<NewsModelDelegate> musicDelegate() const { return m_musicDelegate.lock(); }
    void setMusicDelegate(const std::shared_ptr<NewsModelDelegate>& delegate) { m_musicDelegate = delegate; }

    // The display rows of the last request of each type (music rows are never built).
    Foundation::Array formattedTVNews() const { return m_formattedTVNews; }
    Foundation::Array formattedMovieNews() const { return m_formattedMovieNews; }
    Foundation::Array formattedMusicNews() const { return m_formattedMusicNews; }

    // Replaces the three lists, recounts the badges against the stored lists, stores the new
    // lists that have entries and tells the hub the badge total.
    void updateNews(const List& movieNews, const List& tvNews, const List& musicNews);
    // Forgets the in-memory lists and sets every counter to 0 (the stored lists stay).
    void cleanUpNews();
    // Build the display rows of the stored TV (movie) list and send a copy to the TV (movie)
    // delegate.
    void requestTVNews();
    void requestMovieNews();

    // The stored list of the type; empty when none is stored.
    Foundation::Array restoreNews(NewsType type) const;
    // Stores a list with at least one entry; an empty or absent one leaves the stored list.
    void saveNews(const List& news, NewsType type);

    // The badge total: the three stored counts.
    int64_t storedBadgeCounter() const;
    int64_t storedMoviesBadgeCounter() const;
    int64_t storedTVShowsBadgeCounter() const;
    int64_t storedMusicBadgeCounter() const;
    // Stores the type's count, then tells the hub the badge total.
    void saveBadgeCounter(int64_t count, NewsType type);
    // Tells the hub the badge total; the count changes none of the stored counts.
    void saveBadgeCounter(int64_t count);
    // The new counts: a type counts the entries of its new list missing from its stored list
    // (all of them when none is stored); a type without new entries keeps its count.
    void calculateBadgeCounter();

private:
    Foundation::Array formattedNews(NewsType type) const;

    List m_tvNews;
    std::weak_ptr<NewsModelDelegate> m_musicDelegate;
    List m_movieNews;
    List m_musicNews;
    std::weak_ptr<NewsModelDelegate> m_tvDelegate;
    std::weak_ptr<NewsModelDelegate> m_movieDelegate;
    Foundation::Array m_formattedMusicNews;
    std::weak_ptr<NewsModelDelegate> m_delegate;
    Foundation::Array m_formattedTVNews;
    Foundation::Array m_formattedMovieNews;
};
