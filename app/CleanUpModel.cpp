#include "app/CleanUpModel.h"

#include "app/Artwork.h"
#include "app/ArtworkType.h"
#include "app/DownloadModel.h"
#include "app/Episode.h"
#include "app/Language.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackFinders.h"
#include "libs/datastack/JCFetchRequest.h"
#include "platform/coredata/Predicate.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/UserDefaults.h"

#include <cmath>
#include <cstdint>

using CoreData::Predicate;
using Foundation::Array;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

Predicate artworkKey(int32_t backendId, int32_t type)
{
    return Predicate::predicateWithFormat("(backendId == %d) AND (type == %d)", backendId, type);
}

// The show or movie a downloaded voice-over belongs to, looked up in the voice-over's own
// context: the scan's objects belong to the block save's queue and may not meet another's.
std::shared_ptr<Artwork> artworkOf(const Language& language, const DataStack::Context& context)
{
    switch (language.artworkType()) {
    case ArtworkTypeTVShow: {
        auto episode = language.episode();
        if (!episode)
            return nullptr;
        return JCFetchRequest<Artwork>::fetchOneObjectWithPredicate(
            artworkKey(episode->parentId(), ArtworkTypeTVShow), context);
    }
    case ArtworkTypeMovie:
        return language.artwork();
    default:
        return nullptr;
    }
}

// True when the file is missing or too small to be a video.
bool isUnusable(const std::string& path)
{
    auto attributes = Foundation::FileManager::defaultManager().attributesOfItemAtPath(path);
    if (!attributes)
        return true;
    return (*attributes)[Foundation::FileSize].doubleValue() < CleanUpModel::MinimumFileSize;
}

// The scan: the entries of every downloaded voice-over whose file is unusable. Changes nothing.
Array scan(const DataStack::Context& context)
{
    Array entries;
    auto downloaded = DataStackFinders<Language>::DS_findAllWithPredicate(
        Predicate::predicateWithFormat("alreadyDownloaded == YES"), context);
    for (const auto& language : downloaded) {
        auto artwork = artworkOf(*language, context);
        if (!artwork)
            continue;
        if (!isUnusable(DownloadModel::downloadedFilePath(artwork->type(), language->backendId())))
            continue;
        Dictionary entry;
        entry.set("artwork_id", Value(artwork->backendId()));
        entry.set("artwork_type", Value(artwork->type()));
        entry.set("lang_id", Value(language->backendId()));
        entries.emplace_back(std::move(entry));
    }
    return entries;
}

} // namespace

std::shared_ptr<CleanUpModel> CleanUpModel::sharedModel()
{
    static const std::shared_ptr<CleanUpModel> s_shared = std::make_shared<CleanUpModel>();
    return s_shared;
}

void CleanUpModel::checkCleanUp()
{
    Foundation::checkMainThread();
    Value last = Foundation::UserDefaults::standardUserDefaults()->objectForKey(kLastCleanDateKey);
    if (last.isDate()) {
        double elapsed =
            Foundation::Date::now().timeIntervalSince1970() - last.date().timeIntervalSince1970();
        // Whole seconds of single precision: a check exactly 48 hours after the last one is due.
        auto seconds = static_cast<int64_t>(std::trunc(static_cast<float>(elapsed)));
        if (seconds < static_cast<int64_t>(CleanUpInterval)) {
            Foundation::log("There is < 48 before cleanup");
            return;
        }
    }
    startCleaning();
}

void CleanUpModel::startCleaning()
{
    Foundation::checkMainThread();
    if (m_cleaningInProgress)
        return;
    m_cleaningInProgress = true;
    Foundation::log("Cleaning....");
    m_corrupedArtworks.clear();

    // The scan's result travels from the save's queue to the completion on the main thread.
    auto found = std::make_shared<Array>();
    DataStack::saveWithBlock([found](const DataStack::Context& context) { *found = scan(context); },
                             [self = self<CleanUpModel>(), found](bool, const Foundation::ErrorPtr&) {
                                 self->m_corrupedArtworks = *found;
                                 self->repair(self->m_corrupedArtworks);
                             });
}

void CleanUpModel::repair(const Array& entries)
{
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    defaults->setObject(Value(Foundation::Date::now()), kLastCleanDateKey);
    defaults->synchronize();

    auto context = DataStackContext::DS_defaultContext();
    for (const Value& entry : entries) {
        int32_t artworkId = entry["artwork_id"].intValue();
        int32_t artworkType = entry["artwork_type"].intValue();
        int32_t languageId = entry["lang_id"].intValue();
        auto artwork =
            JCFetchRequest<Artwork>::fetchOneObjectWithPredicate(artworkKey(artworkId, artworkType), context);
        // A voice-over is named by its identifier and its artwork type together: the identifier
        // alone may name another show's or a movie's voice-over.
        auto language = JCFetchRequest<Language>::fetchOneObjectWithPredicate(
            Predicate::predicateWithFormat("(backendId == %d) AND (artworkType == %d)", languageId,
                                           artworkType),
            context);
        if (!artwork || !language || !language->alreadyDownloaded())
            continue;
        DownloadModel::removeDownloadedLanguage(*language, artwork);
        Dictionary removed;
        removed.set("type", Value(artwork->type()));
        removed.set("id", Value(language->backendId()));
        Foundation::NotificationCenter::defaultCenter().post(kSuccessfulRemoveNotification, Value(removed));
    }
    if (!entries.empty())
        DataStackSaves::DS_saveToPersistentStoreAndWait(context);

    m_cleaningInProgress = false;
    Foundation::log("Finish cleaning...");
}
