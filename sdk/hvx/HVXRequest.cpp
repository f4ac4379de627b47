#include "sdk/hvx/HVXRequest.h"

#include "sdk/hvx/mediation/HVXMediationClasses.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/String.h"
#include "sdk/hvx/HVXCustomEventExtras.h"
#include "sdk/hvx/HVXLocation.h"
#include "sdk/hvx/HVXPexoraExtras.h"
#include "sdk/hvx/XWJExtras.h"
#include "sdk/hvx/requests/HVXRequestPrivate.h"
#include "sdk/hvx/requests/HVXRequestSignals.h"
#include "sdk/hvx/statistics/HVXSharedStatistics.h"
#include "sdk/hvx/support/HVXDevice.h"
#include "sdk/hvx/support/HVXMacros.h"
#include "sdk/hvx/support/HVXNetworkChecker.h"
#include "sdk/hvx/support/HVXSession.h"

#include <mutex>

namespace {

struct AdapterNames {
    std::mutex lock;
    std::function<std::vector<std::string>()> provider;
};

AdapterNames& adapterNames()
{
    static Foundation::NoDestructor<AdapterNames> s_names;
    return *s_names;
}

std::vector<std::string> availableAdapterNames()
{
    std::function<std::vector<std::string>()> provider;
    {
        std::lock_guard guard(adapterNames().lock);
        provider = adapterNames().provider;
    }
    return provider ? provider() : std::vector<std::string>();
}

// Once, before the first request: the SDK's early work and the test-device hint.
void initializeRequestClass()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        registerMediationClasses();
        HVXSession::sharedInstance()->runEarlyActivities();
        std::string quoted = Foundation::format("@\"%@\"", HVXDevice::sharedInstance()->deviceIdentifier());
        if (HVXDevice::isOSAtLeastMajor(6, 0, 0))
            HVXMacros::pubLog(Foundation::format(
                "To get test ads on this device, call: request.testDevices = @[ %@ ];", quoted));
        else
            HVXMacros::pubLog("Test ads are only available on iOS 6+.");
    });
}

} // namespace

std::shared_ptr<HVXRequest> HVXRequest::request()
{
    return std::make_shared<HVXRequestPrivate>();
}

std::string HVXRequest::sdkVersion()
{
    return Foundation::format("dudo-sdk-i-v%d.%d.%d", 6, 6, 0);
}

std::string HVXRequest::sdkVersionMetadata()
{
    return Foundation::format("+%@", std::string("0"));
}

std::string HVXRequest::sdkVersionIdentifiers()
{
    const std::string identifiers;
    return identifiers.empty() ? "" : Foundation::format("-%@", identifiers);
}

std::string HVXRequest::extendedSDKVersionNumber()
{
    return Foundation::format("dudo-sdk-i-v%d.%d.%d%@%@", 6, 6, 0, sdkVersionIdentifiers(),
                              sdkVersionMetadata());
}

HVXRequestPrivate::HVXRequestPrivate() : m_networkExtrasMap(std::make_shared<ExtrasMap>())
{
    initializeRequestClass();
}

HVXRequestPrivate::HVXRequestPrivate(const HVXRequestPrivate& source) : HVXRequestPrivate()
{
    setTestDevices(source.testDevices());
    setTesting(source.isTesting());
    m_networkExtrasMap = source.m_networkExtrasMap;
    setMediationExtras(source.mediationExtras());
    setGender(source.gender());
    setBirthday(source.birthday());
    setLocation(source.location());
    setKeywords(source.keywords());
    m_childDirectedTreatment = source.m_childDirectedTreatment;
}

std::shared_ptr<HVXRequestPrivate>
HVXRequestPrivate::requestPrivateWithRequest(const std::shared_ptr<HVXRequest>& request)
{
    if (!request)
        return std::make_shared<HVXRequestPrivate>();
    return std::dynamic_pointer_cast<HVXRequestPrivate>(request);
}

std::shared_ptr<HVXRequest> HVXRequestPrivate::copy() const
{
    return std::make_shared<HVXRequestPrivate>(*this);
}

void HVXRequestPrivate::setBirthdayWithMonth(int32_t month, int32_t day, int32_t year)
{
    Foundation::DateComponents components;
    components.year = year;
    components.month = month;
    components.day = day;
    setBirthday(Foundation::Calendar::current().dateFromComponents(components));
}

void HVXRequestPrivate::setLocationWithLatitude(float latitude, float longitude, float accuracy)
{
    setLocation(HVXLocation::withLatitude(latitude, longitude, accuracy));
}

void HVXRequestPrivate::setLocationWithDescription(const std::string& text)
{
    setLocation(HVXLocation::withDescription(text));
}

void HVXRequestPrivate::addKeyword(const std::string& keyword)
{
    if (keyword.empty())
        return;
    if (!m_keywords)
        m_keywords = std::make_shared<std::vector<std::string>>();
    m_keywords->push_back(keyword);
}

void HVXRequestPrivate::tagForChildDirectedTreatment(bool childDirected)
{
    m_childDirectedTreatment = childDirected;
}

void HVXRequestPrivate::setAdditionalParameters(const std::optional<Foundation::Dictionary>& parameters)
{
    auto extras = std::make_shared<HVXPexoraExtras>();
    extras->setAdditionalParameters(parameters);
    registerAdNetworkExtras(extras);
}

std::optional<Foundation::Dictionary> HVXRequestPrivate::additionalParameters() const
{
    if (auto own = std::dynamic_pointer_cast<XWJExtras>(adNetworkExtrasFor("XWJExtras")))
        return own->additionalParameters();
    if (auto own = std::dynamic_pointer_cast<HVXPexoraExtras>(adNetworkExtrasFor("HVXPexoraExtras")))
        return own->additionalParameters();
    return std::nullopt;
}

void HVXRequestPrivate::registerAdNetworkExtras(const std::shared_ptr<HVXAdNetworkExtras>& extras)
{
    if (!extras) {
        HVXMacros::pubLog(
            Foundation::format("Must specify extras for %@.", std::string("registerAdNetworkExtras:")));
        return;
    }
    (*m_networkExtrasMap)[std::string(extras->extrasClassName())] = extras;
}

std::shared_ptr<HVXAdNetworkExtras> HVXRequestPrivate::adNetworkExtrasFor(const std::string& className) const
{
    auto found = m_networkExtrasMap->find(className);
    return found == m_networkExtrasMap->end() ? nullptr : found->second;
}

void HVXRequestPrivate::removeAdNetworkExtrasFor(const std::string& className)
{
    m_networkExtrasMap->erase(className);
}

Foundation::Dictionary HVXRequestPrivate::parameters() const
{
    Foundation::Dictionary parameters = HVXDevice::sharedInstance()->parameters();
    Foundation::Array adapters;
    for (const std::string& name : availableAdapterNames())
        adapters.push_back(name);
    parameters.set("adapters", std::move(adapters));
    parameters.set("js", sdkVersion());
    if (auto net = HVXNetworkChecker::sharedChecker()->networkTypeString())
        parameters.set("net", *net);
    if (isTesting())
        parameters.set("testing", "1");
    if (isATestDevice())
        parameters.set("adtest", "on");
    if (auto extras = additionalParameters())
        parameters.set("extras", *extras);
    if (m_mediationExtras)
        parameters.set("mediation_extras", *m_mediationExtras);
    if (auto gender = genderString())
        parameters.set("cust_gender", *gender);
    if (auto birthday = birthdayString())
        parameters.set("cust_age", *birthday);
    if (m_keywords) {
        Foundation::Array keywords;
        for (const std::string& keyword : *m_keywords)
            keywords.push_back(keyword);
        parameters.set("kw", std::move(keywords));
    }
    if (m_childDirectedTreatment)
        parameters.set("tag_for_child_directed_treatment", *m_childDirectedTreatment ? "1" : "0");
    if (m_location)
        if (auto uule = m_location->dictionaryRepresentation())
            parameters.set("uule", *uule);
    if (auto statistics = HVXSharedStatistics::sharedInstance()->parameters())
        parameters.merge(*statistics);
    if (auto analytics = analyticsIds())
        parameters.set("analytics_join_id", *analytics);
    parameters.merge(spamSignals());
    addZIRParameters(parameters);
    return parameters;
}

std::optional<std::string> HVXRequestPrivate::genderString() const
{
    if (m_gender == 1)
        return "1";
    if (m_gender == 2)
        return "2";
    return std::nullopt;
}

std::optional<std::string> HVXRequestPrivate::birthdayString() const
{
    if (!m_birthday)
        return std::nullopt;
    Foundation::DateFormatter formatter("yyyyMMdd");
    return formatter.stringFromDate(*m_birthday);
}

bool HVXRequestPrivate::isATestDevice() const
{
    std::string identifier = HVXDevice::isOSAtLeastMajor(6, 0, 0)
                                 ? HVXDevice::sharedInstance()->deviceIdentifier()
                                 : std::string();
    for (const std::string& device : m_testDevices)
        if (device == identifier)
            return true;
    return false;
}

std::optional<Foundation::Dictionary> HVXRequestPrivate::analyticsIds() const
{
    // The analytics library that would answer ("TQVPexoraInfo") is no part of this system.
    return std::nullopt;
}

Foundation::Dictionary HVXRequestPrivate::spamSignals() const
{
    Foundation::Dictionary signals;
    std::string signal;
    HVXSignalRequestBegin(sdkVersion());
    if (HVXSignalRequestWrite(signal) != 1)
        return signals;
    size_t equals = signal.find('=');
    if (equals == std::string::npos || equals + 1 >= signal.size())
        return signals;
    signals.set(signal.substr(0, equals), signal.substr(equals + 1));
    return signals;
}

void HVXRequestPrivate::addZIRParameters(Foundation::Dictionary& parameters) const
{
    auto own = std::dynamic_pointer_cast<XWJExtras>(adNetworkExtrasFor("XWJExtras"));
    if (!own || !own->publisherProvidedID())
        return;
    std::string trimmed = Foundation::trim(*own->publisherProvidedID());
    if (!trimmed.empty())
        parameters.set("ppid", trimmed);
}

std::string HVXRequestPrivate::description() const
{
    std::string gender = m_gender == 1 ? "\ngender:Male" : m_gender == 2 ? "\ngender:Female" : "";
    std::string birthday =
        m_birthday ? Foundation::format("\nbirthday:%@", Foundation::Value(*m_birthday)) : "";
    std::string location = m_location ? Foundation::format("\nlocation:%@", m_location->description()) : "";
    std::string keywords;
    if (m_keywords) {
        Foundation::Array list;
        for (const std::string& keyword : *m_keywords)
            list.push_back(keyword);
        keywords = Foundation::format("\nkeywords:%@", Foundation::Value(list));
    }
    auto additional = additionalParameters();
    std::string parameters =
        additional ? Foundation::format("\nadditionalParameters:%@", Foundation::Value(*additional)) : "";
    return Foundation::format("%@<%p>: %@%@%@%@%@", std::string("HVXRequest"), (const void*)this, gender,
                              birthday, location, keywords, parameters);
}

int HVXRequestPrivate::requestTypeFromString(const std::string& text)
{
    if (text == "pexora")
        return 2;
    if (text == "diz")
        return 3;
    if (text == "brisvane")
        return 1;
    return 0;
}

void HVXRequestPrivate::setAvailableAdapterNames(std::function<std::vector<std::string>()> provider)
{
    std::lock_guard guard(adapterNames().lock);
    adapterNames().provider = std::move(provider);
}
