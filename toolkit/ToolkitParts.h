// The application's parts with the toolkit's own: the models' parts (ModelsParts) plus the
// rating prompt, which counts a use on every activation. The program that runs the application
// installs them before the launch:
//
//     AppParts::installDefault(std::make_shared<ToolkitParts>());
//
// Main thread only, like the models behind it.
#pragma once

#include "app/ModelsParts.h"

class ToolkitParts : public ModelsParts {
public:
    void appEnteredForeground(bool canPromptForRating) override;
};
