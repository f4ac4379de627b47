#include "toolkit/categories/NSDictionaryVelk.h"

std::optional<std::string> NSDictionaryVelk::stringForKey(const Foundation::Dictionary& dictionary,
                                                          std::string_view key)
{
    const Foundation::Value* value = dictionary.find(key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->string();
}
