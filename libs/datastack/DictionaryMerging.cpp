#include "libs/datastack/DictionaryMerging.h"

Foundation::Dictionary DS_dictionaryByMergingDictionary(const Foundation::Dictionary& dictionary,
                                                        const Foundation::Dictionary& other)
{
    Foundation::Dictionary merged = dictionary;
    for (const auto& [key, value] : other)
        merged.set(key, value);
    return merged;
}
