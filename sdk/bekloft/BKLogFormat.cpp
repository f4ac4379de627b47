#include "sdk/bekloft/BKLogFormat.h"

#include "sdk/bekloft/BKLogManager.h"

void BKLogMessage(const std::string& text)
{
    BKLogManager::sharedManager()->log(text);
}

void BKLogFormatArgs(std::string_view format, std::initializer_list<const Foundation::FormatArg*> arguments)
{
    BKLogMessage(Foundation::formatArgs(format, arguments));
}
