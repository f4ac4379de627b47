#include "sdk/zorvelads/ZorvelAdError.h"

std::shared_ptr<ZorvelAdError> ZorvelAdError::adErrorWithCode(uint32_t code, const std::string& description)
{
    return std::make_shared<ZorvelAdError>(
        Domain, code, Foundation::Dictionary{{Foundation::LocalizedDescriptionKey, description}});
}
