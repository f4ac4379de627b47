#include "sdk/drovane/DVTransactionData.h"

#include "platform/foundation/Format.h"
#include "sdk/drovane/DVLogger.h"
#include "sdk/drovane/DrovaneInternalUtils.h"

std::shared_ptr<DVTransactionData> DVTransactionData::create(const Foundation::URL* url,
                                                             const std::string& carrier, float totalTime,
                                                             int32_t statusCode, int32_t errorCode,
                                                             uint64_t bytesSent, uint64_t bytesReceived,
                                                             const std::optional<std::string>& appData)
{
    if (!url || url->absoluteString().empty()) {
        DVLog(
            1,
            "-[DVTransactionData initWithURL:carrier:totalTime:statusCode:errorCode:bytesSent:bytesReceived:"
            "appData:]",
            "Tried to add an error with nil or empty url");
        return nullptr;
    }
    Foundation::Array elements{*DrovaneInternalUtils::normalizedStringFromURL(url),
                               carrier,
                               totalTime,
                               statusCode,
                               errorCode,
                               Foundation::Value::unsignedNumber(bytesSent, 'Q'),
                               Foundation::Value::unsignedNumber(bytesReceived, 'Q'),
                               appData ? Foundation::Value(*appData) : Foundation::Value()};
    return std::make_shared<DVTransactionData>(std::move(elements), Foundation::Date::now());
}

std::string DVTransactionData::description() const
{
    return Foundation::format("totaltime:%f", m_backingStore[2].doubleValue());
}
