// The persistent index of stored upload blocks, grouped by data key (one key per API key and
// agent version), oldest block first. It lives as a keyed archive in "ZorvelSenderIndex.info"
// in the storage folder and is rewritten after every change. An index file that cannot be
// decoded starts an empty index and deletes no file: other stores' blocks share the folder.
#pragma once

#include "platform/foundation/Coding.h"
#include "platform/foundation/Object.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZorvelDataSenderBlockInfo;

class ZorvelDataSenderIndex : public Foundation::Named<ZorvelDataSenderIndex, "ZorvelDataSenderIndex">,
                              public Foundation::Coding {
public:
    using Blocks = std::vector<std::shared_ptr<ZorvelDataSenderBlockInfo>>;
    static constexpr size_t MaxBlocksPerKey = 50;
    static constexpr const char* FileName = "ZorvelSenderIndex.info";

    // Read from its file, or a new empty index.
    static std::shared_ptr<ZorvelDataSenderIndex> instantiatedIndex();
    static std::string filePath();
    static void registerForArchiving();

    ZorvelDataSenderIndex() = default;

    const std::map<std::string, Blocks>& indexMap() const { return m_indexMap; }
    bool saveState() const;
    void addBlockInfo(const std::shared_ptr<ZorvelDataSenderBlockInfo>& block,
                      const std::optional<std::string>& dataKey);
    void removeBlockInfoWithIdentifier(const std::optional<std::string>& identifier,
                                       const std::optional<std::string>& dataKey);
    // Deletes every other key's blocks and forgets those keys, then trims the current key.
    void setupForCurrentDataKey(const std::optional<std::string>& dataKey);
    // Keeps the newest 50 blocks of the key; YES when any went.
    bool discardOutdatedBlocksForDataKey(const std::optional<std::string>& dataKey);
    Blocks notSentBlocksForDataKey(const std::optional<std::string>& dataKey) const;

    void encodeWithCoder(Foundation::KeyedArchiver& coder) const override;

private:
    std::map<std::string, Blocks> m_indexMap;
};
