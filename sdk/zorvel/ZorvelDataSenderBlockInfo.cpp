#include "sdk/zorvel/ZorvelDataSenderBlockInfo.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "sdk/zorvel/ZorvelUtil.h"

#include <mutex>

std::shared_ptr<ZorvelDataSenderBlockInfo>
ZorvelDataSenderBlockInfo::initWithData(const std::optional<Foundation::Data>& data)
{
    std::string identifier = ZorvelUtil::generateCFUUID();
    if (identifier.empty())
        return nullptr;
    auto block = std::make_shared<ZorvelDataSenderBlockInfo>(identifier, 0, Foundation::Date::now());
    if (data) {
        if (!data->writeToFile(block->filePath(), true))
            return nullptr;
        block->m_dataSize = uint32_t(data->length());
    }
    return block;
}

void ZorvelDataSenderBlockInfo::registerForArchiving()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        Foundation::KeyedUnarchiver::registerClass(
            staticClassName(), [](Foundation::KeyedUnarchiver& coder) -> std::shared_ptr<Foundation::Object> {
                Foundation::Value identifier = coder.decodeObjectForKey("identifier");
                if (!identifier.isString() || identifier.string().empty())
                    return nullptr;
                Foundation::Value date = coder.decodeObjectForKey("creationDate");
                return std::make_shared<ZorvelDataSenderBlockInfo>(
                    identifier.string(), uint32_t(coder.decodeInt64ForKey("dataSize")),
                    date.isDate() ? std::optional(date.date()) : std::nullopt);
            });
    });
}

ZorvelDataSenderBlockInfo::ZorvelDataSenderBlockInfo(std::string identifier, uint32_t dataSize,
                                                     std::optional<Foundation::Date> creationDate)
    : m_identifier(std::move(identifier)), m_dataSize(dataSize), m_creationDate(creationDate)
{
}

std::string ZorvelDataSenderBlockInfo::filePath() const
{
    return ZorvelUtil::filePathDirectory() + "/" + m_identifier;
}

std::optional<Foundation::Data> ZorvelDataSenderBlockInfo::data() const
{
    return Foundation::Data::contentsOfFile(filePath());
}

bool ZorvelDataSenderBlockInfo::setData(const std::optional<Foundation::Data>& data)
{
    if (!data)
        return false;
    if (!data->writeToFile(filePath(), true)) {
        ZorvelUtil::debugLog("Zorvel: Failed store block with id [%@]", m_identifier);
        return false;
    }
    m_dataSize = uint32_t(data->length());
    m_creationDate = Foundation::Date::now();
    return true;
}

bool ZorvelDataSenderBlockInfo::deletePersistentData()
{
    return Foundation::FileManager::defaultManager().removeItemAtPath(filePath());
}

std::string ZorvelDataSenderBlockInfo::description() const
{
    Foundation::Value date = m_creationDate ? Foundation::Value(*m_creationDate) : Foundation::Value();
    return Foundation::format("Block [%@, %@]", m_identifier, date);
}

void ZorvelDataSenderBlockInfo::encodeWithCoder(Foundation::KeyedArchiver& coder) const
{
    coder.encodeObject(Foundation::Value(m_identifier), "identifier");
    coder.encodeInt64(m_dataSize, "dataSize");
    coder.encodeObject(m_creationDate ? Foundation::Value(*m_creationDate) : Foundation::Value(),
                       "creationDate");
}
