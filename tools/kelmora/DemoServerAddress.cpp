#include "DemoServerAddress.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

namespace {

constexpr const char* kPortKey = "port";
constexpr const char* kTlsPortKey = "tlsPort";

std::optional<uint16_t> storedPort(const Foundation::Value& document, const char* key)
{
    const Foundation::Value value = document[key];
    if (!value.isInteger() || value.integerValue() <= 0 || value.integerValue() > 65535)
        return std::nullopt;
    return uint16_t(value.integerValue());
}

} // namespace

DemoServerAddress::DemoServerAddress(std::string home) : m_home(std::move(home)) {}

std::string DemoServerAddress::path() const
{
    return m_home + "/demo-server.plist";
}

std::optional<DemoServerAddress::Ports> DemoServerAddress::remembered() const
{
    std::optional<Foundation::Value> document = Foundation::PropertyList::fromFile(path());
    if (!document || !document->isDictionary())
        return std::nullopt;
    std::optional<uint16_t> plain = storedPort(*document, kPortKey), tls = storedPort(*document, kTlsPortKey);
    if (!plain || !tls)
        return std::nullopt;
    return Ports{*plain, *tls};
}

std::optional<std::string> DemoServerAddress::setAsideUnreadable() const
{
    if (remembered() || !Foundation::FileManager::defaultManager().fileExistsAtPath(path()))
        return std::nullopt;
    return Foundation::FileManager::defaultManager().moveItemAsideAsBroken(path());
}

DemoServerAddress::Ports DemoServerAddress::choose(std::optional<uint16_t> requested, Source* source) const
{
    auto from = [&](Source s, Ports ports) {
        if (source)
            *source = s;
        return ports;
    };
    if (requested)
        return from(Source::Requested,
                    *requested ? Ports{*requested, uint16_t(*requested + 1)} : Ports{0, 0});
    if (std::optional<Ports> ports = remembered())
        return from(Source::Remembered, *ports);
    return from(Source::Default, Ports{DefaultPort, uint16_t(DefaultPort + 1)});
}

bool DemoServerAddress::remember(const Ports& ports) const
{
    Foundation::Dictionary document;
    document.set(kPortKey, Foundation::Value(int64_t(ports.plain)));
    document.set(kTlsPortKey, Foundation::Value(int64_t(ports.tls)));
    std::optional<Foundation::Data> bytes =
        Foundation::PropertyList::toData(Foundation::Value(document), Foundation::PropertyList::Format::XML);
    return bytes && bytes->writeToFile(path(), true);
}
