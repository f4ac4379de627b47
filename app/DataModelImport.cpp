// The import of an unpacked catalogue archive: parsing its documents and writing genres, then
// shows, each in one block save, with progress after every row.
#include "app/Artwork.h"
#include "app/ArtworkType.h"
#include "app/Category.h"
#include "app/DataModel.h"
#include "app/DeviceFamily.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/JCFetchRequest.h"
#include "libs/datastack/KeyedFetchOrCreate.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"
#include "sdk/cadrelle/CdJsonParser.h"
#include "sdk/cadrelle/NSString_CdJSON.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <unordered_map>
#include <utility>

using CoreData::Predicate;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

// Rows between looks at the clock, and the least time between two deliveries of progress.
constexpr int32_t ProgressBatch = 64;
constexpr std::chrono::milliseconds ProgressInterval{20};

Value readDocument(const std::string& name)
{
    std::optional<Foundation::Data> data =
        Foundation::Data::contentsOfFile(DataModel::unpackedFolderPath() + "/" + name);
    return data ? NSString_CdJSON::JSONValue(*data) : Value();
}

// A save that reported an error failed; one that found nothing to change did not.
bool saveFailed(bool saved, const Foundation::ErrorPtr& error)
{
    return !saved && error;
}

// Genres by backend id as one block save found them (nothing when a genre was not found). The
// show save creates no genres, so each one is looked up once per save, not once per link.
using GenresById = std::unordered_map<int32_t, std::shared_ptr<Category>>;

void linkCategories(const std::shared_ptr<Artwork>& show, const Value& cats,
                    const DataStack::Context& context, GenresById& genres)
{
    if (!cats.isString())
        return;
    for (const std::string& part : Foundation::componentsSeparatedByString(cats.string(), "#")) {
        if (part.empty())
            continue;
        int32_t backendId = Foundation::intValue(part);
        auto [found, isNew] = genres.try_emplace(backendId);
        if (isNew)
            found->second = JCFetchRequest<Category>::fetchOneObjectWithPredicate(
                Predicate::predicateWithFormat("backendId == %d", backendId), context);
        if (found->second)
            found->second->addArtworksObject(show);
    }
}

} // namespace

bool DataModel::parseUpdateDate()
{
    Value categories = readDocument("cats.json");
    // The show list is by far the largest document: it is checked and counted here an element
    // at a time, and kept as its text, which the show save reads again one show at a time, so
    // the list is never held as values.
    std::optional<Foundation::Data> showsText =
        Foundation::Data::contentsOfFile(DataModel::unpackedFolderPath() + "/tv_lite.json");
    size_t showCount = 0;
    std::vector<int64_t> showIds;
    bool showsUsable = showsText && NSString_CdJSON::JSONValue(*showsText, [&](Value&& entry) {
                                        ++showCount;
                                        if (entry.isDictionary())
                                            showIds.push_back(entry["id"].intValue());
                                    }).isArray();
    Value news = readDocument("news_tv.json");
    m_categoriesDict =
        categories.isDictionary() ? std::optional<Dictionary>(categories.dictionary()) : std::nullopt;
    m_tvShowsDocument = showsUsable ? std::move(showsText) : std::nullopt;
    m_tvShowsCount = showsUsable ? showCount : 0;
    m_tvShowIds = showsUsable ? std::move(showIds) : std::vector<int64_t>();
    m_tvNewsArray = news.isArray() ? std::optional<Foundation::Array>(news.array()) : std::nullopt;
    m_totalOperationsCount = int32_t((m_categoriesDict ? m_categoriesDict->size() : 0) + m_tvShowsCount);
    return m_categoriesDict && m_tvShowsDocument && m_tvNewsArray;
}

void DataModel::saveToCoreData()
{
    if (m_savingInProgress)
        return;
    m_savingInProgress = true;
    m_startDate = Foundation::Date::now();
    m_finishedOperationsCount = 0;
    m_progressDelivered = 0;
    m_progressPostedAt = {};
    saveCategories();
}

void DataModel::saveCategories()
{
    Foundation::log("saveCategories");
    auto model = self<DataModel>();
    Dictionary categories = m_categoriesDict.value_or(Dictionary());
    DataStack::saveWithBlock(
        [model, categories](const DataStack::Context& context) {
            for (const auto& [key, title] : categories) {
                int32_t backendId = Foundation::intValue(key);
                auto category = JCFetchRequest<Category>::fetchOrCreateOneObjectWithPredicate(
                    Predicate::predicateWithFormat("backendId == %d", backendId), context);
                if (!category)
                    continue;
                category->setBackendId(backendId);
                category->setTitle(title.optionalString());
                model->rowImported();
            }
        },
        [model](bool saved, const Foundation::ErrorPtr& error) {
            model->deliverProgress();
            if (saveFailed(saved, error))
                return model->importFailed();
            model->saveTVShows();
        });
}

void DataModel::saveTVShows()
{
    if (!m_tvShowsDocument || m_tvShowsCount == 0)
        return updateComleted();
    auto model = self<DataModel>();
    // The save reads the list's text (checked when it was parsed) one show at a time: each
    // show's dictionary is made, imported and dropped, and the text goes once the rows are made.
    auto showsText = std::make_shared<Foundation::Data>(std::move(*m_tvShowsDocument));
    auto showIds = std::make_shared<std::vector<int64_t>>(std::move(m_tvShowIds));
    m_tvShowsDocument.reset();
    m_tvShowsCount = 0;
    m_tvShowIds.clear();
    DataStack::saveWithBlock(
        [model, showsText, showIds](const DataStack::Context& context) mutable {
            GenresById genres;
            // Each show is the one a fetch-or-create by (backendId == id) AND (type == TV show)
            // finds, looked up for a batch of the list's ids at a time.
            DS::KeyedFetchOrCreate shows(DS::entityClassOf<Artwork>(), "backendId",
                                         Predicate::predicateWithFormat("type == %d", int32_t(ArtworkTypeTVShow)),
                                         std::move(*showIds), context);
            size_t row = 0;
            auto parser = std::make_shared<CdJsonParser>();
            parser->objectWithString(showsText->view(), [&](Value&& entry) {
                if (!entry.isDictionary())
                    return;
                int32_t backendId = entry["id"].intValue();
                auto show = shows.objectFor<Artwork>(row++, backendId);
                if (!show)
                    return;
                show->setBackendId(backendId);
                show->setActive(entry["active"].intValue());
                show->setType(ArtworkTypeTVShow);
                show->setPoster(entry["poster"].optionalString());
                show->setTitle(entry["title"].optionalString());
                show->setRating(entry["rating"].intValue());
                show->setSeasonsCount(std::min(entry["seasons"].intValue(), Artwork::MaxSeasonsCount));
                show->setHasZeroSeason(entry["zero_season"].boolValue());
                linkCategories(show, entry["cats"], context, genres);
                model->rowImported();
            });
            showsText.reset();
        },
        [model](bool saved, const Foundation::ErrorPtr& error) {
            model->deliverProgress();
            if (saveFailed(saved, error))
                return model->importFailed();
            model->updateComleted();
        });
}

void DataModel::rowImported()
{
    int32_t finished = ++m_finishedOperationsCount;
    // Handed to the main thread at most every ProgressInterval (a block per row, each waking
    // the main thread, costs the import more than the rows themselves; the panel cannot show
    // more either); the save's completion delivers the rest.
    if (finished % ProgressBatch != 0)
        return;
    auto now = std::chrono::steady_clock::now();
    if (now - m_progressPostedAt < ProgressInterval || m_progressQueued.exchange(true))
        return;
    m_progressPostedAt = now;
    auto model = self<DataModel>();
    Dispatch::Queue::main().async([model] { model->deliverProgress(); });
}

void DataModel::deliverProgress()
{
    // Cleared before the count is read, so a batch finished meanwhile is either seen here or
    // queues a delivery of its own.
    m_progressQueued = false;
    int32_t finished = m_finishedOperationsCount.load();
    while (m_progressDelivered < finished)
        updateProgress(++m_progressDelivered);
}

void DataModel::updateProgress(int32_t finishedCount)
{
    if (m_totalOperationsCount <= 0)
        return;
    DeviceFamily::current()->updateProgress(float(finishedCount) / float(m_totalOperationsCount));
}
