#include "CatalogueJob.h"

#include "FirstUpdateFailure.h"
#include "app/Artwork.h"
#include "app/DataModel.h"
#include "app/Episode.h"
#include "app/ServerModel.h"
#include "app/SettingsManager.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackFinders.h"
#include "platform/coredata/Predicate.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdio>

namespace {

constexpr int kOpenedSeason = 1;

} // namespace

void CatalogueJob::start()
{
    m_finishedAtStart = DataModel::sharedModel()->finishedLiteUpdates();
    std::weak_ptr<CatalogueJob> weakSelf = this->weakSelf<CatalogueJob>();
    m_failureObserver = FirstUpdateFailure::observe([weakSelf](const std::string& reason) {
        if (auto self = weakSelf.lock())
            self->fail(reason);
    });
}

void CatalogueJob::poll()
{
    // What the store could not write is not stored, whatever the contexts above it still hold.
    if (!isFinished())
        if (std::optional<CoreData::StoreFault> fault = DataStack::storeFault()) {
            fail(fault->sentence());
            return;
        }
    if (m_phase != Phase::Catalogue)
        return;
    auto model = DataModel::sharedModel();
    if (model->liteUpdateInProgress()) {
        m_updateRunning = true;
        return;
    }
    // A run that needed no update may have started and ended between two polls.
    if (!m_updateRunning && model->finishedLiteUpdates() == m_finishedAtStart)
        return;
    if (!Foundation::UserDefaults::standardUserDefaults()->boolForKey(kHasSuccessfulUpdateKey)) {
        fail("the catalogue update ended without success");
        return;
    }
    requestShowDetails();
}

void CatalogueJob::requestShowDetails()
{
    auto show = DataStackFinders<Artwork>::DS_findFirstWithPredicate(
        CoreData::Predicate::predicateWithFormat("(active == 1) AND (type == %d)", 1), "backendId", true);
    if (!show) {
        fail("the catalogue update stored no active show");
        return;
    }
    m_phase = Phase::Details;
    m_showId = show->backendId();
    m_showTitle = show->title();
    std::printf("kelmora: catalogue updated; opening show %lld \"%s\", season %d\n",
                static_cast<long long>(m_showId), m_showTitle.c_str(), kOpenedSeason);
    std::fflush(stdout);

    auto model = DataModel::sharedModel();
    model->setTvShowDelegate(weakSelf<CatalogueJob>());
    std::weak_ptr<CatalogueJob> weakSelf = this->weakSelf<CatalogueJob>();
    Foundation::Value showId(m_showId), season(kOpenedSeason);
    model->server()->requestTVshowDetailsForId(
        showId, season, true,
        [weakSelf, model, showId, season](const std::optional<Foundation::Dictionary>& details) {
            auto self = weakSelf.lock();
            if (!self || self->isFinished())
                return;
            if (!details)
                self->fail("no usable details answer for the show");
            else
                model->updateTVShowWithId(showId, *details, season);
        });
}

void CatalogueJob::tvShowInfoUpdated(const Foundation::Value& tvShowId)
{
    if (m_phase != Phase::Details || tvShowId.integerValue() != m_showId)
        return;
    auto episodes =
        DataStackFinders<Episode>::DS_findAllWithPredicate(CoreData::Predicate::predicateWithFormat(
            "(parentId == %d) AND (seasonNumber == %d)", m_showId, kOpenedSeason));
    if (episodes.empty()) {
        fail("the show's details stored no episode");
        return;
    }
    m_phase = Phase::Succeeded;
    std::printf("kelmora: show %lld \"%s\": season %d stored with %zu episodes\n",
                static_cast<long long>(m_showId), m_showTitle.c_str(), kOpenedSeason, episodes.size());
    std::fflush(stdout);
}

void CatalogueJob::fail(const std::string& reason)
{
    if (isFinished())
        return;
    m_phase = Phase::Failed;
    m_reason = reason;
}

std::string CatalogueJob::state() const
{
    switch (m_phase) {
    case Phase::Catalogue:
        if (m_updateRunning)
            return "waiting for the catalogue update to finish";
        // The update starts only once a settings document has been received.
        return SettingsManager::isSettingsReceived() ? "waiting for the catalogue update to start"
                                                     : "no settings document received from the server";
    case Phase::Details:
        return "waiting for the details of show " + std::to_string(m_showId);
    case Phase::Succeeded:
        return "done";
    case Phase::Failed:
        break;
    }
    return m_reason;
}
