// The parts of the application core that the delegate starts at launch or asks on every
// activation but that are built on their own: the movie filter, download queue and news models
// (created at launch, in this order, after the catalogue model), the rating prompt (counts a
// use on every activation), the clean-up of old downloads (checks on every activation) and the
// news model's wipe before the first catalogue of the alternative data set. The genre and news
// seeds of a clean install go through CatalogueHandOff instead.
//
// Those parts implement this interface through one object: the application delegate installs
// the models' own (ModelsParts) at launch unless parts were installed before (tests install a
// recording one); until then the shared parts are this base class, on which every operation
// does nothing.
//
//     AppParts::sharedParts()->checkCleanUp();
//
// Main thread only, like the models behind it.
#pragma once

#include <memory>

class AppParts {
public:
    virtual ~AppParts() = default;

    // The installed parts, or the plain ones made on first use; callable from any thread.
    static std::shared_ptr<AppParts> sharedParts();
    static void setSharedParts(std::shared_ptr<AppParts> parts);
    // Installs the parts unless some were installed already (with either call).
    static void installDefault(std::shared_ptr<AppParts> parts);

    // The shared models, created on first use (the download model resumes an interrupted
    // download when it is created).
    virtual void createMovieFilterModel() {}
    virtual void createDownloadModel() {}
    virtual void createNewsModel() {}
    // The rating prompt counts one use; it may ask for a rating when `canPromptForRating`.
    virtual void appEnteredForeground(bool canPromptForRating) {}
    // The clean-up of old downloads checks whether it is due.
    virtual void checkCleanUp() {}
    // The news model forgets every stored news list and counter.
    virtual void cleanUpNews() {}
};
