// Writes the catalogue archive: a zip file whose entries are the given documents, deflated,
// each stamped with the given time, so the same documents and time always give the same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Demo {

class Archive {
public:
    using Entry = std::pair<std::string, std::string>; // name, contents

    // Writes the archive to `path` and answers its bytes; nothing when it could not be written.
    static std::optional<std::string> write(const std::string& path, const std::vector<Entry>& entries,
                                            int64_t modifiedSecondsSince1970);
};

} // namespace Demo
