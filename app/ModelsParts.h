// The application's parts as the running application has them: the movie filter, download
// queue and news models created at launch, the clean-up of old downloads checked on every
// activation, and the news model's wipe. The rating prompt belongs to the interface toolkit,
// which sits above this library: it adds the prompt by installing a subclass that overrides
// appEnteredForeground before the launch; until then counting a use does nothing. The delegate
// installs these parts at launch unless other parts were installed first:
//
//     AppParts::installDefault(std::make_shared<ModelsParts>());
//
// Main thread only, like the models behind it.
#pragma once

#include "app/AppParts.h"

class ModelsParts : public AppParts {
public:
    void createMovieFilterModel() override;
    void createDownloadModel() override;
    void createNewsModel() override;
    void checkCleanUp() override;
    void cleanUpNews() override;
};
