#include "toolkit/ToolkitParts.h"

#include "toolkit/controllers/RatingPrompt.h"

void ToolkitParts::appEnteredForeground(bool canPromptForRating)
{
    RatingPrompt::appEnteredForeground(canPromptForRating);
}
