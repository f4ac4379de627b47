// One-time migrations of the catalogue store, run at a launch on which the store already
// existed (a clean install starts from the seed store and has nothing to migrate). There is
// one: voice-overs downloaded before the library grouped downloads by title and date get the
// library title of their episode ("<show> - Сезон <season>") and the current date where they
// lack them. A migration counts as done (user default "FilesMigrationCompleted") only once
// its changes reached the store, so one whose save failed runs again at the next launch.
//
//     MigrationModel::sharedModel()->runMigrationMethods();   // main thread, stack set up
#pragma once

#include <memory>

inline constexpr const char* kFilesMigrationCompletedKey = "FilesMigrationCompleted";

class MigrationModel {
public:
    static std::shared_ptr<MigrationModel> sharedModel();

    // Every migration, in order.
    void runMigrationMethods();
    // The downloaded voice-overs' library titles and dates, in one block save; nothing when
    // already done.
    void filesMigration();
    // Records that the files migration is done.
    void filesMigrationCompleted();
};
