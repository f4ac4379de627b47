// One measured request as the agent sends it: an array of eight elements (normalised URL,
// carrier, total seconds, HTTP status, transport error code, bytes sent, bytes received, the
// response's application data or null), so the data document carries it as a JSON array. The
// byte counts are unsigned 64-bit, so a transfer past 4 GiB is reported as it was.
#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class DVTransactionData : public Foundation::Named<DVTransactionData, "DVTransactionData"> {
public:
    // Nothing (after a level-1 line) for a missing URL or one with an empty text.
    static std::shared_ptr<DVTransactionData> create(const Foundation::URL* url, const std::string& carrier,
                                                     float totalTime, int32_t statusCode, int32_t errorCode,
                                                     uint64_t bytesSent, uint64_t bytesReceived,
                                                     const std::optional<std::string>& appData);

    size_t count() const { return m_backingStore.size(); }
    const Foundation::Value& objectAtIndex(size_t index) const { return m_backingStore.at(index); }
    // The eight elements, as the document carries them.
    Foundation::Value asValue() const { return m_backingStore; }
    Foundation::Date createdAt() const { return m_createdAt; }
    void setCreatedAt(Foundation::Date date) { m_createdAt = date; }
    // "totaltime:%f".
    std::string description() const override;

    DVTransactionData(Foundation::Array elements, Foundation::Date createdAt)
        : m_backingStore(std::move(elements)), m_createdAt(createdAt)
    {
    }

private:
    const Foundation::Array m_backingStore;
    Foundation::Date m_createdAt;
};
