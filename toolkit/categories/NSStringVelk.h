// Text operations of the general toolbox (the category Velk of strings): state abbreviations
// from the bundle's "states" list, a one-line place name from an address, query strings, and
// percent escaping. Nothing in the application calls them; they keep the toolbox whole.
//
//     NSStringVelk::urlStringWithFunction("http://127.0.0.1/search", {{"q", "Доктор Хаус"}});
//     // "http://127.0.0.1/search?q=%D0%94%D0%BE..."
#pragma once

#include "platform/foundation/Dictionary.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class NSStringVelk {
public:
    // The abbreviation the bundle's "states.plist" gives the state's name, or the name itself
    // when it gives none; nothing for no name.
    static std::optional<std::string> stateAbbreviationForState(std::optional<std::string_view> name);
    // As above, but nothing when the list does not have the name.
    static std::optional<std::string> stateAbbreviationForStateIfNotNil(std::optional<std::string_view> name);
    // Every name whose abbreviation is the upper-cased argument; nothing when none is, or for
    // no argument.
    static std::optional<std::vector<std::string>>
    stateAbbreviationForStateIfNotNilReverse(std::optional<std::string_view> abbreviation);
    // "<City> <State abbreviation> <Country>", each part empty when the address lacks it, and
    // the country "United States" written "USA".
    static std::string countryCodeWithAddressDictionary(const Foundation::Dictionary& address);

    // The query of the dictionary's string values in its own order, "key=value" pairs joined
    // by "&", keys and values percent-escaped (URLEncodedString) so that a value cannot end its
    // pair or add one; values of other kinds are left out.
    static std::string urlStringWithParamsDictinary(const Foundation::Dictionary& params);
    // "<base>?<query>" when the dictionary has any key (even when no pair is written, the text
    // then ends in "?"); the base alone for an empty dictionary.
    static std::string urlStringWithFunction(std::string_view base, const Foundation::Dictionary& params);
    // The text's UTF-8 bytes with every character escaped that is not legal in a URL or is one
    // of "!*'();:@&=+$,/?%#[]".
    static std::string URLEncodedString(std::string_view text);
};
