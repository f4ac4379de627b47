// The clean-up of old downloads: at most once every 48 hours (on activation) it checks that
// every voice-over marked downloaded still has its file in the downloaded-files folder and that
// the file is not a stub. A voice-over whose file is missing or smaller than the smallest usable
// video is un-marked, its file deleted, its show's library flags lowered, and the removal
// announced ("successfulRemoveNotification" with {"type", "id"}), as a removal by the user is.
//
//     CleanUpModel::sharedModel()->checkCleanUp();    // on every activation
//
// The scan runs in a block save (it changes nothing there); the repair runs on the main thread
// in the main context and saves through to the store. Main thread only, apart from the scan.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <memory>

inline constexpr const char* kLastCleanDateKey = "last_clean_date";

class CleanUpModel : public Foundation::Named<CleanUpModel, "CleanUpModel"> {
public:
    // Seconds between two checks.
    static constexpr double CleanUpInterval = 172800;
    // A downloaded file of fewer bytes is a stub.
    static constexpr double MinimumFileSize = 5120000;

    static std::shared_ptr<CleanUpModel> sharedModel();

    bool cleaningInProgress() const { return m_cleaningInProgress; }
    // The entries the last check found: {"artwork_id", "artwork_type", "lang_id"}.
    Foundation::Array corrupedArtworks() const { return m_corrupedArtworks; }
    void setCorrupedArtworks(Foundation::Array entries) { m_corrupedArtworks = std::move(entries); }

    // Runs the check when the last one finished 48 hours ago or more (or never ran).
    void checkCleanUp();
    // Runs the check now unless one runs; returns at once.
    void startCleaning();

private:
    void repair(const Foundation::Array& entries);

    bool m_cleaningInProgress = false;
    Foundation::Array m_corrupedArtworks;
};
