// The reader of ".strings" tables, the bundle's localisation files: lines of
// `"key" = "value";` (or `"key";`, meaning the key itself) with /* */ and // comments, keys
// and values quoted (escapes \" \\ \n \t \r \Uxxxx and octal) or bare words. The bytes are
// UTF-8, or UTF-16 when they open with a byte-order mark. Bundle reads every table through
// it and caches the result.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace Foundation {

class StringsFile {
public:
    // The table as a dictionary of strings (a later duplicate key wins); nothing when the
    // text is malformed or in no encoding the platform reads, as a table that fails to
    // parse yields no entries at all. `error` gets a short reason with the line number.
    static std::optional<Dictionary> parse(const Data& bytes, std::string* error = nullptr);
};

} // namespace Foundation
