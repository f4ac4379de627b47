// Whole objects kept as keyed-archive files in the agent's storage folder, one file per key,
// named after the key, the API key and (for files tied to the agent version) the agent version:
// "<folder>/zorvelCache_<key>_<apiKey>_<version>.archive", or with an empty version for files
// that survive agent updates. One cache per process, created by the agent's start; the vendor's
// ad library keeps its ad-log store and frequency caps here. It has no lock of its own: callers
// serialise their use of a key.
//
//     ZorvelFileCache::instance()->save(Foundation::Value(store), "adLogManager");
//     auto store = ZorvelFileCache::instance()->get("adLogManager").objectAs<AdLogStore>();
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class ZorvelFileCache : public Foundation::Named<ZorvelFileCache, "ZorvelFileCache"> {
public:
    // Created on the first call; later calls answer it and ignore their arguments.
    static std::shared_ptr<ZorvelFileCache> createInstanceWithApiKey(const std::string& apiKey,
                                                                     const std::string& agentVersion);
    // Nothing before it was created.
    static std::shared_ptr<ZorvelFileCache> instance();

    ZorvelFileCache(std::string apiKey, std::string agentVersion);

    const std::string& apiKey() const { return m_apiKey; }
    const std::string& agentVersion() const { return m_agentVersion; }

    std::string createFilePath(const std::string& key, bool forCurentAgentVersion) const;
    // The file's path, or nothing when the object cannot be archived or written.
    std::optional<std::string> save(const Foundation::Value& object, const std::string& key);
    std::optional<std::string> save(const Foundation::Value& object, const std::string& key,
                                    bool forCurentAgentVersion);
    // Null when the file is missing or unreadable.
    Foundation::Value get(const std::string& key);
    Foundation::Value get(const std::string& key, bool forCurentAgentVersion);
    bool remove(const std::string& key);
    bool remove(const std::string& key, bool forCurentAgentVersion);

private:
    const std::string m_apiKey;
    const std::string m_agentVersion;
};
