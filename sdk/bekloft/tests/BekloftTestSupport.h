// What the beta SDK's tests share: the lines the SDK wrote to the system log, its queue files
// read back with msgpack-c, and waiting for the SDK queue to go idle.
#pragma once

#include "demo/bekloft/Service.h"
#include "sdk/bekloft/BKSDK.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Path.h"
#include "platform/system/SystemLog.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace BekloftTesting {

// An application token (no "_": not a team token).
inline const std::string Token = "0123456789abcdef0123456789abcdef";

inline std::vector<std::string> loggedLines()
{
    std::vector<std::string> lines;
    for (const auto& entry : System::SystemLog::entries())
        lines.push_back(entry.message);
    return lines;
}

inline size_t loggedCount(const std::string& line)
{
    auto lines = loggedLines();
    return size_t(std::count(lines.begin(), lines.end(), line));
}

inline bool logged(const std::string& line)
{
    return loggedCount(line) > 0;
}

inline std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The ".msgpack" files of a queue folder, by name.
inline std::vector<std::string> queueFiles(const std::string& folder)
{
    std::vector<std::string> paths;
    auto names = Foundation::FileManager::defaultManager().contentsOfDirectoryAtPath(folder);
    for (const auto& name : names.value_or(std::vector<std::string>{}))
        if (Foundation::pathExtension(name) == "msgpack")
            paths.push_back(Foundation::appendingPathComponent(folder, name));
    return paths;
}

// The queue file as msgpack-c reads it; nothing when it is not exactly one document.
inline std::optional<Foundation::Value> decodeFile(const std::string& path)
{
    return Demo::Beta::decodeDocument(fileBytes(path));
}

// The events of a queue file, or an empty list when the file is no document of four pairs.
inline Foundation::Array eventsInFile(const std::string& path, const std::string& queueKey = "events")
{
    auto document = decodeFile(path);
    if (!document || !document->isDictionary() || document->dictionary().size() != 4)
        return {};
    return (*document)[queueKey].array();
}

inline void drainSDKQueue()
{
    bk_sync_on_sdk_queue([] {});
}

} // namespace BekloftTesting
