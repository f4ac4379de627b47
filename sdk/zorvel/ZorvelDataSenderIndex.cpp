#include "sdk/zorvel/ZorvelDataSenderIndex.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "sdk/zorvel/ZorvelDataSenderBlockInfo.h"
#include "sdk/zorvel/ZorvelUtil.h"

#include <mutex>

void ZorvelDataSenderIndex::registerForArchiving()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        ZorvelDataSenderBlockInfo::registerForArchiving();
        Foundation::KeyedUnarchiver::registerClass(staticClassName(), [](Foundation::KeyedUnarchiver& coder) {
            auto index = std::make_shared<ZorvelDataSenderIndex>();
            Foundation::Value map = coder.decodeObjectForKey("index");
            if (map.isDictionary())
                for (const auto& [key, list] : map.dictionary()) {
                    Blocks blocks;
                    if (list.isArray())
                        for (const auto& element : list.array())
                            if (auto block = element.objectAs<ZorvelDataSenderBlockInfo>())
                                blocks.push_back(block);
                    index->m_indexMap[key] = std::move(blocks);
                }
            return std::static_pointer_cast<Foundation::Object>(index);
        });
    });
}

std::string ZorvelDataSenderIndex::filePath()
{
    return ZorvelUtil::filePathDirectory() + "/" + FileName;
}

std::shared_ptr<ZorvelDataSenderIndex> ZorvelDataSenderIndex::instantiatedIndex()
{
    registerForArchiving();
    auto stored = Foundation::KeyedUnarchiver::unarchiveObjectWithFile(filePath());
    if (stored)
        if (auto index = stored->objectAs<ZorvelDataSenderIndex>())
            return index;
    return std::make_shared<ZorvelDataSenderIndex>();
}

bool ZorvelDataSenderIndex::saveState() const
{
    return Foundation::KeyedArchiver::archiveRootObject(
        Foundation::Value(std::const_pointer_cast<ZorvelDataSenderIndex>(self<ZorvelDataSenderIndex>())),
        filePath());
}

void ZorvelDataSenderIndex::addBlockInfo(const std::shared_ptr<ZorvelDataSenderBlockInfo>& block,
                                         const std::optional<std::string>& dataKey)
{
    if (!block || !dataKey)
        return;
    m_indexMap[*dataKey].push_back(block);
    saveState();
}

void ZorvelDataSenderIndex::removeBlockInfoWithIdentifier(const std::optional<std::string>& identifier,
                                                          const std::optional<std::string>& dataKey)
{
    if (!identifier || !dataKey)
        return;
    auto found = m_indexMap.find(*dataKey);
    if (found == m_indexMap.end())
        return;
    Blocks& blocks = found->second;
    for (auto it = blocks.begin(); it != blocks.end(); ++it)
        if ((*it)->identifier() == *identifier) {
            (*it)->deletePersistentData();
            blocks.erase(it);
            saveState();
            return;
        }
}

bool ZorvelDataSenderIndex::discardOutdatedBlocksForDataKey(const std::optional<std::string>& dataKey)
{
    if (!dataKey || dataKey->empty())
        return false;
    auto found = m_indexMap.find(*dataKey);
    if (found == m_indexMap.end() || found->second.size() <= MaxBlocksPerKey)
        return false;
    Blocks& blocks = found->second;
    size_t excess = blocks.size() - MaxBlocksPerKey;
    for (size_t i = 0; i < excess; ++i)
        blocks[i]->deletePersistentData();
    blocks.erase(blocks.begin(), blocks.begin() + long(excess));
    saveState();
    return true;
}

void ZorvelDataSenderIndex::setupForCurrentDataKey(const std::optional<std::string>& dataKey)
{
    if (!dataKey)
        return;
    bool removedAny = false;
    for (auto it = m_indexMap.begin(); it != m_indexMap.end();) {
        if (it->first == *dataKey) {
            ++it;
            continue;
        }
        for (const auto& block : it->second)
            block->deletePersistentData();
        it = m_indexMap.erase(it);
        removedAny = true;
    }
    if (removedAny && !discardOutdatedBlocksForDataKey(dataKey))
        saveState();
}

ZorvelDataSenderIndex::Blocks
ZorvelDataSenderIndex::notSentBlocksForDataKey(const std::optional<std::string>& dataKey) const
{
    if (!dataKey)
        return {};
    auto found = m_indexMap.find(*dataKey);
    return found == m_indexMap.end() ? Blocks() : found->second;
}

void ZorvelDataSenderIndex::encodeWithCoder(Foundation::KeyedArchiver& coder) const
{
    Foundation::Dictionary map;
    for (const auto& [key, blocks] : m_indexMap) {
        Foundation::Array list;
        for (const auto& block : blocks)
            list.push_back(Foundation::Value(block));
        map.set(key, Foundation::Value(std::move(list)));
    }
    coder.encodeObject(Foundation::Value(std::move(map)), "index");
}
