#include "toolkit/categories/NSStringVelk.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/String.h"

namespace {

// The bundle's state names and their abbreviations; empty when the resource is missing.
Foundation::Dictionary statesList()
{
    std::optional<std::string> path = Foundation::Bundle::mainBundle()->pathForResource("states", "plist");
    std::optional<Foundation::Value> list = path ? Foundation::PropertyList::fromFile(*path) : std::nullopt;
    return list && list->isDictionary() ? list->dictionary() : Foundation::Dictionary();
}

// The text a value gives in a formatted line: a string as it is, anything else its description.
std::string textOf(const Foundation::Value& value)
{
    return value.isString() ? value.string() : value.description();
}

} // namespace

std::optional<std::string> NSStringVelk::stateAbbreviationForState(std::optional<std::string_view> name)
{
    if (!name)
        return std::nullopt;
    return stateAbbreviationForStateIfNotNil(name).value_or(std::string(*name));
}

std::optional<std::string>
NSStringVelk::stateAbbreviationForStateIfNotNil(std::optional<std::string_view> name)
{
    if (!name)
        return std::nullopt;
    Foundation::Dictionary states = statesList();
    const Foundation::Value* abbreviation = states.find(*name);
    if (!abbreviation)
        return std::nullopt;
    return textOf(*abbreviation);
}

std::optional<std::vector<std::string>>
NSStringVelk::stateAbbreviationForStateIfNotNilReverse(std::optional<std::string_view> abbreviation)
{
    if (!abbreviation)
        return std::nullopt;
    std::string wanted = Foundation::uppercase(*abbreviation);
    std::vector<std::string> names;
    for (const auto& [name, value] : statesList())
        if (value.isString() && value.string() == wanted)
            names.push_back(name);
    if (names.empty())
        return std::nullopt;
    return names;
}

std::string NSStringVelk::countryCodeWithAddressDictionary(const Foundation::Dictionary& address)
{
    const Foundation::Value& city = address["City"];
    const Foundation::Value& state = address["State"];
    const Foundation::Value& country = address["Country"];
    std::string countryText = country.isNull() ? "" : textOf(country);
    if (countryText == "United States")
        countryText = "USA";
    return Foundation::format("%@ %@ %@", city.isNull() ? "" : textOf(city),
                              state.isNull() ? "" : *stateAbbreviationForState(textOf(state)), countryText);
}

std::string NSStringVelk::urlStringWithParamsDictinary(const Foundation::Dictionary& params)
{
    std::string query;
    for (const auto& [key, value] : params) {
        if (!value.isString())
            continue;
        if (!query.empty())
            query += '&';
        query += URLEncodedString(key) + '=' + URLEncodedString(value.string());
    }
    return query;
}

std::string NSStringVelk::urlStringWithFunction(std::string_view base, const Foundation::Dictionary& params)
{
    if (params.empty())
        return std::string(base);
    return Foundation::format("%@?%@", base, urlStringWithParamsDictinary(params));
}

std::string NSStringVelk::URLEncodedString(std::string_view text)
{
    return Foundation::percentEscapeURL(text, {}, "!*'();:@&=+$,/?%#[]");
}
