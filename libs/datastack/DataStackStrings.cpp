#include "libs/datastack/DataStack_DataImport.h"

#include "platform/foundation/String.h"

std::string DS_capitalizedFirstCharacterString(std::string_view text)
{
    if (text.empty())
        return std::string(text);
    // The first character's UTF-8 bytes.
    size_t length = 1;
    auto lead = static_cast<unsigned char>(text[0]);
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    length = std::min(length, text.size());
    return Foundation::uppercase(text.substr(0, length)) + std::string(text.substr(length));
}
