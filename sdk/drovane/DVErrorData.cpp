#include "sdk/drovane/DVErrorData.h"

#include "platform/foundation/Format.h"
#include "platform/system/Crypto.h"
#include "sdk/drovane/DVLogger.h"
#include "sdk/drovane/DrovaneInternalUtils.h"

std::string DV_base64Encode(const Foundation::Data& data)
{
    return data.empty() ? std::string() : data.base64Encoded();
}

std::shared_ptr<DVErrorData> DVErrorData::create(const Foundation::URL* url, uint32_t httpStatusCode,
                                                 const std::optional<Foundation::Data>& responseBody,
                                                 const std::optional<std::string>& stackTrace,
                                                 const std::optional<Foundation::Dictionary>& params,
                                                 const std::optional<std::string>& encodedAppData)
{
    if (!url || url->absoluteString().empty()) {
        DVLog(1, "-[DVErrorData initWithUrl:httpStatusCode:responseBody:stackTrace:params:encodedAppData:]",
              "Tried to add an error with nil or empty url");
        return nullptr;
    }
    Foundation::Array elements{*DrovaneInternalUtils::normalizedStringFromURL(url),
                               Foundation::Value::unsignedNumber(httpStatusCode, 'I'),
                               Foundation::Value::unsignedNumber(1, 'I'),
                               DV_base64Encode(responseBody.value_or(Foundation::Data())),
                               stackTrace.value_or(""),
                               params.value_or(Foundation::Dictionary()),
                               encodedAppData.value_or("")};
    auto record = std::make_shared<DVErrorData>(std::move(elements));
    record->computeHash();
    return record;
}

Foundation::Value DVErrorData::objectAtIndex(size_t index) const
{
    std::lock_guard lock(m_mutex);
    return m_backingStore.at(index);
}

Foundation::Value DVErrorData::asValue() const
{
    std::lock_guard lock(m_mutex);
    return m_backingStore;
}

void DVErrorData::computeHash()
{
    std::lock_guard lock(m_mutex);
    if (m_backingStore.size() != 7) {
        DVLog(8, "-[DVErrorData computeHash]", "Error data array is invalid");
        m_hash = System::Crypto::sha1(std::string_view());
        return;
    }
    std::string digested = m_backingStore[0].stringValue() + m_backingStore[4].stringValue() +
                           Foundation::format("%d", m_backingStore[1].intValue());
    m_hash = System::Crypto::sha1(digested);
}

void DVErrorData::incrementCount()
{
    std::lock_guard lock(m_mutex);
    m_backingStore[2] = Foundation::Value::unsignedNumber(uint64_t(m_backingStore[2].intValue() + 1), 'I');
}
