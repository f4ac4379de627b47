// The news feed: unread badges counted against the previous list, the stored lists, and the
// display rows built from the store for the news screens.
#include "app/NewsModel.h"
#include "app/tests/DefaultStoreTestSupport.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/LogCapture.h"

using Foundation::Array;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

Value newsEntry(const Value& id, const Value& date, const Value& text)
{
    Dictionary d;
    if (!id.isNull())
        d.set("id", id);
    if (!date.isNull())
        d.set("date", date);
    if (!text.isNull())
        d.set("text", text);
    return Value(std::move(d));
}

Array entries(int first, int count)
{
    Array list;
    for (int id = first; id < first + count; ++id)
        list.push_back(newsEntry(Value(id), Value("2013-08-30"), Value("Новая серия " + std::to_string(id))));
    return list;
}

struct Listener : NewsModelDelegate {
    void newsWasUpdated() override { ++updates; }
    void latesNewsReceive(const Array& news, NewsType type) override
    {
        received.push_back(news);
        types.push_back(type);
        if (onReceive)
            onReceive(news);
    }
    int updates = 0;
    std::vector<Array> received;
    std::vector<NewsType> types;
    std::function<void(const Array&)> onReceive;
};

class NewsModelTest : public StoreTesting::DefaultStoreTest {
protected:
    std::vector<int64_t> counters() const
    {
        return {model->storedMoviesBadgeCounter(), model->storedTVShowsBadgeCounter(),
                model->storedMusicBadgeCounter(), model->storedBadgeCounter()};
    }

    std::shared_ptr<NewsModel> model = NewsModel::sharedModel();
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(NewsModelTest, BadgesCountOnlyTheEntriesNewSinceThePreviousList)
{
    model->setDelegate(listener);
    model->updateNews(std::nullopt, entries(1, 10), std::nullopt);
    EXPECT_EQ(counters(), (std::vector<int64_t>{0, 10, 0, 10}));
    EXPECT_EQ(family->newsCounts.back(), 10);
    EXPECT_EQ(model->restoreNews(NewsTypeTV), entries(1, 10));
    EXPECT_EQ(Foundation::UserDefaults::standardUserDefaults()->integerForKey(kTVNewsBadgeKey), 10);
    EXPECT_EQ(listener->updates, 1);

    // The same list again: nothing new, the unread count stays.
    model->updateNews(std::nullopt, entries(1, 10), std::nullopt);
    EXPECT_EQ(counters(), (std::vector<int64_t>{0, 10, 0, 10}));
    // The news screen was opened; the same list keeps the badge at 0.
    model->saveBadgeCounter(0, NewsTypeTV);
    model->updateNews(std::nullopt, entries(1, 10), std::nullopt);
    EXPECT_EQ(counters(), (std::vector<int64_t>{0, 0, 0, 0}));

    // Twelve entries: one new, one whose text was edited, ten known.
    Array twelve = entries(1, 10);
    twelve.push_back(entries(11, 1).front());
    twelve.push_back(newsEntry(Value(3), Value("2013-08-30"), Value("Исправленный текст")));
    model->updateNews(std::nullopt, twelve, std::nullopt);
    EXPECT_EQ(counters(), (std::vector<int64_t>{0, 2, 0, 2}));

    // An empty list stores nothing and keeps the count.
    model->updateNews(std::nullopt, Array(), std::nullopt);
    EXPECT_EQ(model->restoreNews(NewsTypeTV), twelve);
    EXPECT_EQ(counters(), (std::vector<int64_t>{0, 2, 0, 2}));

    // Choosing the news tab reports the total without changing a counter.
    family->newsCounts.clear();
    model->saveBadgeCounter(0);
    EXPECT_EQ(family->newsCounts, std::vector<int>{2});

    model->cleanUpNews();
    EXPECT_EQ(counters(), (std::vector<int64_t>{0, 0, 0, 0}));
    EXPECT_EQ(family->newsCounts.back(), 0);
    EXPECT_FALSE(model->tvNews());
    EXPECT_EQ(model->restoreNews(NewsTypeTV), twelve);
    EXPECT_EQ(listener->updates, 6);
}

TEST_F(NewsModelTest, RowsJoinTheStoredEntriesWithTheirShows)
{
    auto show = addArtwork(1, 1, "Сериал");
    show->setPoster("http://127.0.0.1/1.jpg");
    addArtwork(2, 0, "Фильм с тем же номером");
    saveToStore();
    model->updateNews(std::nullopt,
                      Array{newsEntry(Value("1"), Value("2013-08-30"), Value("Новая серия")),
                            newsEntry(Value(2), Value("2013-08-31"), Value("Нет такого сериала")),
                            newsEntry(Value(), Value("2013-09-01"), Value("Без номера")),
                            newsEntry(Value(1), Value(20130830), Value()), Value("не запись")},
                      std::nullopt);

    Testing::LogCapture log;
    model->setTvDelegate(listener);
    model->requestTVNews();
    ASSERT_EQ(listener->received.size(), 1u);
    EXPECT_EQ(listener->types.front(), NewsTypeTV);
    Dictionary first;
    first.set("id", Value(1));
    first.set("title", Value("Сериал"));
    first.set("thumb", Value("http://127.0.0.1/1.jpg"));
    first.set("date", Value("2013/08/30"));
    first.set("text", Value("Новая серия"));
    Dictionary second = first;
    second.set("date", Value(""));
    second.set("text", Value(""));
    EXPECT_EQ(listener->received.front(), (Array{Value(first), Value(second)}));
    EXPECT_EQ(log.count("Cant find TVShow"), 1u);
}

TEST_F(NewsModelTest, AListenerKeepsItsRowsWhenTheNextRequestRebuildsThem)
{
    addArtwork(1, 1, "Первый");
    addArtwork(2, 1, "Второй");
    saveToStore();
    model->updateNews(std::nullopt, entries(1, 1), std::nullopt);
    model->setTvDelegate(listener);

    // The listener asks again while it still holds the rows of the first request.
    bool nested = false;
    Array seenAfterNestedRequest;
    listener->onReceive = [&](const Array& rows) {
        if (nested)
            return;
        nested = true;
        model->updateNews(std::nullopt, entries(2, 1), std::nullopt);
        model->requestTVNews();
        seenAfterNestedRequest = rows;
    };
    model->requestTVNews();
    ASSERT_EQ(listener->received.size(), 2u);
    ASSERT_EQ(seenAfterNestedRequest.size(), 1u);
    EXPECT_EQ(seenAfterNestedRequest.front()["title"], Value("Первый"));
    EXPECT_EQ(listener->received.back().front()["title"], Value("Второй"));
    EXPECT_EQ(model->formattedTVNews(), listener->received.back());
}

} // namespace
