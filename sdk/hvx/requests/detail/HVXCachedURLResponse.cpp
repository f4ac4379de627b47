#include "sdk/hvx/requests/detail/HVXCachedURLResponse.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include <mutex>

void HVXCachedURLResponse::registerDecoder()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Foundation::KeyedUnarchiver::registerClass(
            staticClassName(), [](Foundation::KeyedUnarchiver& coder) -> std::shared_ptr<Foundation::Object> {
                Foundation::Value data = coder.decodeObjectForKey("data");
                auto response = coder.decodeObjectForKey("response").objectAs<Foundation::URLResponse>();
                Foundation::Value expires = coder.decodeObjectForKey("expireDate");
                if (!data.isData() || !response || !expires.isDate())
                    return nullptr;
                Foundation::Value destination = coder.decodeObjectForKey("destinationURL");
                return std::make_shared<HVXCachedURLResponse>(
                    response, data.data(), expires.date(),
                    destination.isString() ? Foundation::URL::fromString(destination.string())
                                           : std::nullopt);
            });
    });
}

void HVXCachedURLResponse::encodeWithCoder(Foundation::KeyedArchiver& coder) const
{
    coder.encodeObject(Foundation::Value(data()), "data");
    coder.encodeObject(Foundation::Value(response()), "response");
    coder.encodeObject(m_destinationURL ? Foundation::Value(m_destinationURL->absoluteString())
                                        : Foundation::Value(),
                       "destinationURL");
    coder.encodeObject(Foundation::Value(m_expireDate), "expireDate");
}
