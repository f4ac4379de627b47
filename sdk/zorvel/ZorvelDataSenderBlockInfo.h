// One stored upload block: a file named by a new UUID text directly in the agent's storage
// folder, holding exactly the bytes handed over, with their size and the time they were last
// written. Blocks travel in keyed archives (the upload index) under "identifier", "dataSize"
// and "creationDate"; a block read back without an identifier is dropped. The vendor's ad-log
// store makes its blocks empty and fills them later with setData.
#pragma once

#include "platform/foundation/Coding.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ZorvelDataSenderBlockInfo
    : public Foundation::Named<ZorvelDataSenderBlockInfo, "ZorvelDataSenderBlockInfo">,
      public Foundation::Coding {
public:
    // A new block with the bytes written (atomically); nothing when the file cannot be written.
    // Without bytes nothing is written and the size is 0.
    static std::shared_ptr<ZorvelDataSenderBlockInfo>
    initWithData(const std::optional<Foundation::Data>& data);
    static void registerForArchiving();

    ZorvelDataSenderBlockInfo(std::string identifier, uint32_t dataSize,
                              std::optional<Foundation::Date> creationDate);

    const std::string& identifier() const { return m_identifier; }
    uint32_t dataSize() const { return m_dataSize; }
    const std::optional<Foundation::Date>& creationDate() const { return m_creationDate; }
    std::string filePath() const;

    // The file's bytes, or nothing.
    std::optional<Foundation::Data> data() const;
    bool setData(const std::optional<Foundation::Data>& data);
    bool deletePersistentData();
    // "Block [<identifier>, <creation date>]".
    std::string description() const override;
    void encodeWithCoder(Foundation::KeyedArchiver& coder) const override;

private:
    std::string m_identifier;
    uint32_t m_dataSize = 0;
    std::optional<Foundation::Date> m_creationDate;
};
