#include "app/MigrationModel.h"

#include "app/Helper.h"
#include "app/Language.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackFinders.h"
#include "platform/coredata/Predicate.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

std::shared_ptr<MigrationModel> MigrationModel::sharedModel()
{
    static const std::shared_ptr<MigrationModel> s_shared = std::make_shared<MigrationModel>();
    return s_shared;
}

void MigrationModel::runMigrationMethods()
{
    filesMigration();
}

void MigrationModel::filesMigration()
{
    if (Foundation::UserDefaults::standardUserDefaults()->boolForKey(kFilesMigrationCompletedKey))
        return;
    // One date for every voice-over this launch migrates.
    Foundation::Date now = Foundation::Date::now();
    auto self = sharedModel();
    DataStack::saveWithBlock(
        [now](const DataStack::Context& context) {
            auto downloaded = DataStackFinders<Language>::DS_findAllWithPredicate(
                CoreData::Predicate::predicateWithFormat("alreadyDownloaded == YES"), context);
            for (const auto& language : downloaded) {
                if (!language->artworkTitle())
                    language->setArtworkTitle(Helper::artworkTitleForLanguage(language));
                if (!language->downloadedDate())
                    language->setDownloadedDate(now);
            }
        },
        [self](bool saved, const Foundation::ErrorPtr& error) {
            // Nothing to save (no error) also means nothing is left to migrate.
            if (saved || !error)
                self->filesMigrationCompleted();
        });
}

void MigrationModel::filesMigrationCompleted()
{
    Foundation::log("Files for Languages. Migration completed.");
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    defaults->setBool(true, kFilesMigrationCompletedKey);
    defaults->synchronize();
}
