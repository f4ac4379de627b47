// Merging two dictionaries (the category Merging of dictionaries, as a free function): a copy of
// the first with the entries of the second added; on equal keys the second one's value wins.
#pragma once

#include "platform/foundation/Dictionary.h"

Foundation::Dictionary DS_dictionaryByMergingDictionary(const Foundation::Dictionary& dictionary,
                                                        const Foundation::Dictionary& other);
