#include "sdk/hvx/mediation/detail/HVXMAdNetworkConfig.h"

#include "platform/foundation/Format.h"
#include "platform/runtime/Class.h"
#include "sdk/hvx/HVXRequestError.h"
#include "sdk/hvx/mediation/detail/HVXMAdNetworkAdapter.h"

#include <vector>

namespace {

std::optional<Foundation::Dictionary> dictionaryAt(const Foundation::Dictionary& dictionary,
                                                   std::string_view key)
{
    const Foundation::Value* value = dictionary.find(key);
    if (!value || !value->isDictionary())
        return std::nullopt;
    return value->dictionary();
}

std::optional<Foundation::Array> arrayAt(const Foundation::Dictionary& dictionary, std::string_view key)
{
    const Foundation::Value* value = dictionary.find(key);
    if (!value || !value->isArray())
        return std::nullopt;
    return value->array();
}

std::string joined(const std::vector<std::string>& names, const std::string& separator)
{
    std::string text;
    for (const auto& name : names) {
        if (!text.empty())
            text += separator;
        text += name;
    }
    return text;
}

} // namespace

std::shared_ptr<HVXMAdNetworkConfig> HVXMAdNetworkConfig::create(const Foundation::Dictionary& dictionary,
                                                                 Foundation::ErrorPtr* error)
{
    auto fail = [&](const Foundation::ErrorPtr& reported) {
        if (error)
            *error = reported;
    };
    auto entry = std::make_shared<HVXMAdNetworkConfig>();

    const Foundation::Value* identifier = dictionary.find("id");
    if (!identifier) {
        fail(HVXRequestError::errorWithCode(
            kHVXErrorMediationDataError,
            "The Pexora Mediation response was invalid: An ad network config has no network ID."));
        return nullptr;
    }
    if (identifier->isString())
        entry->m_networkID = identifier->string();
    else if (identifier->isNumber())
        entry->m_networkID = identifier->stringValue();
    else {
        fail(HVXRequestError::errorWithCode(
            kHVXErrorMediationDataError,
            "The Pexora Mediation response was invalid: An ad network config has an invalid network ID."));
        return nullptr;
    }

    entry->m_credentials = dictionaryAt(dictionary, "data");
    entry->m_extras = dictionaryAt(dictionary, "extras");
    entry->m_ad = dictionaryAt(dictionary, "ad");
    if (const Foundation::Value* allocation = dictionary.find("allocation_id"))
        entry->m_allocationID = *allocation;
    entry->m_impressionURLs = arrayAt(dictionary, "imp_urls");
    entry->m_adapterList = arrayAt(dictionary, "adapters");

    std::vector<std::string> oldAPI;
    if (entry->m_adapterList) {
        for (const Foundation::Value& candidate : *entry->m_adapterList) {
            if (!candidate.isString() || !Runtime::classNamed(candidate.string()))
                continue;
            const std::string& name = candidate.string();
            if (!HVXMAdNetworkAdapter::classImplementsCurrentAdapterAPI(name)) {
                oldAPI.push_back(name);
                continue;
            }
            if (HVXMAdNetworkAdapter::classIsAdapterClass(name)) {
                entry->m_adapterClass = name;
                break;
            }
        }
    }

    if (!oldAPI.empty()) {
        std::string suffix = entry->m_adapterClass ? "" : " No valid adapters found for this ad network.";
        std::string message =
            oldAPI.size() == 1
                ? Foundation::format(
                      "Ad network adapter %@ implements an old API. Please update the adapter.%@",
                      oldAPI.front(), suffix)
                : Foundation::format(
                      "Ad network adapters (%@) implement an old API. Please update the adapters.%@",
                      joined(oldAPI, ", "), suffix);
        fail(HVXRequestError::errorWithCode(kHVXErrorMediationAdapterError, message));
    } else if (!entry->m_adapterClass) {
        Foundation::Value listed =
            entry->m_adapterList ? Foundation::Value(*entry->m_adapterList) : Foundation::Value();
        fail(HVXRequestError::errorWithCode(
            kHVXErrorMediationAdapterError,
            Foundation::format("Cannot find an ad network adapter with the name(s): %@. Remember to link all "
                               "required ad network adapters and SDKs, and set -ObjC in the 'Other Linker "
                               "Flags' setting of your build target.",
                               listed)));
    }
    return entry;
}

std::optional<std::string> HVXMAdNetworkConfig::publisherID() const
{
    if (!m_credentials)
        return std::nullopt;
    return (*m_credentials)["pubid"].optionalString();
}

std::string HVXMAdNetworkConfig::description() const
{
    Foundation::Value adapter = m_adapterClass ? Foundation::Value(*m_adapterClass) : Foundation::Value();
    Foundation::Value publisher;
    if (auto pubid = publisherID())
        publisher = *pubid;
    else if (m_credentials)
        publisher = *m_credentials;
    return Foundation::format("networkID:%@ adapter:%@ data:%@", m_networkID, adapter, publisher);
}
