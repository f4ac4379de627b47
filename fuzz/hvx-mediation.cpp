// The ad SDK's mediation responses on any bytes: a JSON dictionary becomes a configuration or
// fails with the mediation data error (never another code, never without an error); what it
// keeps obeys the settings' rules; and every ping template it holds, and the built-in ones,
// expand with the entry's values so that no placeholder with a value is left (unless the
// template's own stray "@" could splice one together as the fixed order replaces).
#include "fuzz/FuzzSupport.h"

#include "sdk/hvx/mediation/HVXMAdManager.h"
#include "sdk/hvx/mediation/HVXMConfig.h"
#include "sdk/hvx/mediation/HVXMUtilities.h"
#include "sdk/hvx/mediation/HVXMediationClasses.h"
#include "sdk/hvx/requests/HVXAdType.h"
#include "sdk/hvx/support/HVXMacros.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using Foundation::Value;

namespace {

std::optional<std::string> textOf(const Value& value)
{
    if (value.isString())
        return value.string();
    if (value.isNumber())
        return value.stringValue();
    return std::nullopt;
}

void expandEvery(const std::optional<Foundation::Array>& templates, const std::vector<std::string>& builtIn,
                 const HVXMConfig& config, const HVXMAdNetworkConfig* entry)
{
    std::vector<std::string> texts = builtIn;
    if (templates)
        for (const Value& element : *templates)
            if (element.isString())
                texts.push_back(element.string());
    std::optional<std::string> qdata =
        config.qdata().isNull() ? std::optional<std::string>("") : textOf(config.qdata());
    std::optional<std::string> network = entry ? std::optional(entry->networkID()) : std::nullopt;
    std::optional<std::string> allocation = entry ? textOf(entry->allocationID()) : std::nullopt;
    std::vector<std::pair<std::string, std::optional<std::string>>> values = {
        {"@gw_adlocid@", config.appKey()},
        {"@gw_qdata@", qdata},
        {"@gw_sessid@", "7"},
        {"@gw_seqnum@", "1"},
        {"@gw_adnetid@", network},
        {"@gw_allocid@", allocation},
        {"@gw_aec@", "0,3"},
        {"@gw_adt@", "12,10000"},
    };
    bool valuesHaveAt = false;
    for (const auto& [placeholder, value] : values)
        if (value && value->find('@') != std::string::npos)
            valuesHaveAt = true;
    for (const std::string& text : texts) {
        // With every known placeholder blotted out, a "@" left could join a new one.
        std::string blotted = text;
        for (const auto& [placeholder, value] : values)
            HVXMUtilities::replace(placeholder, std::string("#"), blotted);
        for (const char* other : {"@gw_sdkver@", "@gw_devid@", "@gw_adnetrefresh@"})
            HVXMUtilities::replace(other, std::string("#"), blotted);
        bool stray = blotted.find('@') != std::string::npos;
        std::string expanded = HVXMUtilities::expandTemplate(text, config.appKey(), false, allocation,
                                                             network, qdata, "7", "1", "0,3", "12,10000");
        HVXMUtilities::mediationUrlFrom(text, config.appKey(), true, allocation, network, qdata, "7", "1",
                                        "0,3", "12,10000");
        if (valuesHaveAt || stray)
            continue;
        for (const auto& [placeholder, value] : values)
            if (value && expanded.find(placeholder) != std::string::npos)
                Fuzz::fail("a placeholder with a value stayed", expanded);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        registerMediationClasses();
        return true;
    }();
    (void)registered;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto dictionary = HVXMacros::readJsonIntoDictionary(text);
    if (!dictionary)
        return 0;
    Foundation::ErrorPtr error;
    auto config = HVXMConfig::create("fuzz-unit", *dictionary, &error);
    if (!config) {
        if (!error || error->code() != 7)
            Fuzz::fail("a refused configuration without error 7", std::string(text));
        return 0;
    }
    if (error)
        Fuzz::fail("an accepted configuration with an error", error->description());
    if (config->refreshInterval() >= 30000)
        Fuzz::fail("a refresh of 30000 s or more was kept");
    if (config->bannerAnimationType() < 0 || config->bannerAnimationType() > 8)
        Fuzz::fail("a transition outside 0 to 8 was kept");
    const Value& networks = (*dictionary)["ad_networks"];
    if (!networks.isArray() || config->adNetworkConfigs().size() > networks.array().size())
        Fuzz::fail("more entries than the response listed");
    expandEvery(config->noFillURLs(), {HVXMAdManager::defaultNoFillURL()}, *config, nullptr);
    for (const auto& entry : config->adNetworkConfigs()) {
        if (!entry)
            Fuzz::fail("an empty entry was kept");
        expandEvery(entry->impressionURLs() ? entry->impressionURLs() : config->impressionURLs(),
                    {HVXMAdManager::defaultImpressionURL(), HVXMAdManager::defaultClickURL()}, *config,
                    entry.get());
        expandEvery(config->clickURLs(), {}, *config, entry.get());
    }
    return 0;
}
