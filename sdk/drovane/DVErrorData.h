// One distinct HTTP error as the agent sends it: an array of seven elements (normalised URL,
// status, count, the response body in base64, the stack trace, the request's parameters, the
// response's application data). Errors of the same URL, status and stack trace share a SHA-1
// digest, and the intake counts a repeat on the first record instead of keeping another.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class DVErrorData : public Foundation::Named<DVErrorData, "DVErrorData"> {
public:
    // Nothing (after a level-1 line) for a missing URL or one with an empty text.
    static std::shared_ptr<DVErrorData> create(const Foundation::URL* url, uint32_t httpStatusCode,
                                               const std::optional<Foundation::Data>& responseBody,
                                               const std::optional<std::string>& stackTrace,
                                               const std::optional<Foundation::Dictionary>& params,
                                               const std::optional<std::string>& encodedAppData);

    size_t count() const { return m_backingStore.size(); }
    Foundation::Value objectAtIndex(size_t index) const;
    // The seven elements as they are now (the count included).
    Foundation::Value asValue() const;
    const Foundation::Data& hash() const { return m_hash; }
    void computeHash();
    void incrementCount();

    explicit DVErrorData(Foundation::Array elements) : m_backingStore(std::move(elements)) {}

private:
    mutable std::mutex m_mutex;
    Foundation::Array m_backingStore;
    Foundation::Data m_hash;
};

// Standard base64 (padding, no line breaks); the empty text for empty data.
std::string DV_base64Encode(const Foundation::Data& data);
