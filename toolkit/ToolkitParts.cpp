#include "toolkit/ToolkitParts.h"

#include "toolkit/RatingPrompt.h"

void ToolkitParts::appEnteredForeground(bool canPromptForRating)
{
    RatingPrompt::appEnteredForeground(canPromptForRating);
}
