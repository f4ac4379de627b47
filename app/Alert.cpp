#include "app/Alert.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include <mutex>

using Foundation::Value;

namespace {

std::string stringOrNumberText(const Value& value)
{
    if (value.isString())
        return value.string();
    return value.isNumber() ? value.stringValue() : std::string();
}

} // namespace

Alert::Alert(int backendId, std::string link, std::string text, bool userRead)
    : m_backendId(backendId), m_link(std::move(link)), m_text(std::move(text)), m_userRead(userRead)
{
}

std::shared_ptr<Alert> Alert::alertWithData(const Value& entry)
{
    return std::make_shared<Alert>(entry["id"].intValue(), stringOrNumberText(entry["link"]),
                                   stringOrNumberText(entry["text"]));
}

std::shared_ptr<Alert> Alert::alertWithCoder(Foundation::KeyedUnarchiver& coder)
{
    return std::make_shared<Alert>(coder.decodeObjectForKey("backendId").intValue(),
                                   stringOrNumberText(coder.decodeObjectForKey("link")),
                                   stringOrNumberText(coder.decodeObjectForKey("text")),
                                   coder.decodeObjectForKey("userRead").boolValue());
}

void Alert::registerForArchiving()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Foundation::KeyedUnarchiver::registerClass(
            Alert::staticClassName(), [](Foundation::KeyedUnarchiver& coder) {
                return std::static_pointer_cast<Foundation::Object>(alertWithCoder(coder));
            });
    });
}

void Alert::encodeWithCoder(Foundation::KeyedArchiver& coder) const
{
    coder.encodeObject(Value(m_backendId), "backendId");
    coder.encodeObject(Value(m_link), "link");
    coder.encodeObject(Value(m_text), "text");
    coder.encodeObject(Value(userRead()), "userRead");
}
