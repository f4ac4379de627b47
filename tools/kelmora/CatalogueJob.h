// The shell's headless job (--until-catalogue): waits for the catalogue update that the
// application's activation starts, then opens one show as its show page would (the first
// active show's season 1 details, fetched and imported through the catalogue model), and ends
// once those details are in the store. It fails when the update does not succeed, when the
// application shows a message box, or when the details do not arrive. Main thread.
//
//     auto job = std::make_shared<CatalogueJob>();
//     job->start();                       // before the application becomes active
//     RunLoop::main().runUntil([&] { return job->isFinished(); }, timeout);
#pragma once

#include "app/DataModelTVShowDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <optional>
#include <string>

class CatalogueJob : public Foundation::Named<CatalogueJob, "CatalogueJob">, public DataModelTVShowDelegate {
public:
    enum class Phase { Catalogue, Details, Succeeded, Failed };

    void start();
    // Looks at the catalogue update; the main loop calls it every turn through the shell.
    void poll();
    void fail(const std::string& reason);

    bool isFinished() const { return m_phase == Phase::Succeeded || m_phase == Phase::Failed; }
    bool succeeded() const { return m_phase == Phase::Succeeded; }
    // What the job was waiting for (for a time-out) or why it failed.
    std::string state() const;

    bool implementsTvShowInfoUpdated() const override { return true; }
    void tvShowInfoUpdated(const Foundation::Value& tvShowId) override;

private:
    void requestShowDetails();

    Phase m_phase = Phase::Catalogue;
    bool m_updateRunning = false;
    // The data model's count of ended catalogue runs when the job started.
    int m_finishedAtStart = 0;
    Foundation::NotificationCenter::Observer m_failureObserver;
    std::string m_reason;
    int64_t m_showId = 0;
    std::string m_showTitle;
};
