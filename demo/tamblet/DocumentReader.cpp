#include "demo/tamblet/DocumentReader.h"

#include "libs/json/JsonParser.h"

namespace Demo::Promotion {

namespace {

std::string textOr(const Foundation::Value& value)
{
    const std::string* text = value.asString();
    return text ? logText(*text) : "?";
}

const Foundation::Dictionary* objectAt(const Foundation::Dictionary& dictionary, std::string_view key)
{
    const Foundation::Value* value = dictionary.find(key);
    return value && value->isDictionary() ? &value->dictionary() : nullptr;
}

const Foundation::Dictionary& emptyDictionary()
{
    static const Foundation::Dictionary empty;
    return empty;
}

} // namespace

std::string logText(std::string_view text)
{
    constexpr size_t Most = 64;
    size_t end = text.size();
    if (end > Most) {
        end = Most;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
    }
    std::string out(text.substr(0, end));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return end < text.size() ? out + "…" : out;
}

std::optional<Foundation::Dictionary> readDocument(std::string_view body, std::string* error)
{
    if (body.empty()) {
        *error = "empty body";
        return std::nullopt;
    }
    JsonParser parser;
    Foundation::Value json = parser.objectWithString(body);
    if (json.isNull()) {
        *error = "not JSON: " + parser.error();
        return std::nullopt;
    }
    if (!json.isDictionary()) {
        *error = "not a JSON object";
        return std::nullopt;
    }
    return json.dictionary();
}

std::string deviceSummary(const Foundation::Dictionary& device)
{
    const Foundation::Dictionary* sdk = objectAt(device, "sdk");
    const Foundation::Dictionary* app = objectAt(device, "app");
    const Foundation::Dictionary* facts = objectAt(device, "device");
    const Foundation::Dictionary& sdkObject = sdk ? *sdk : emptyDictionary();
    const Foundation::Dictionary& deviceObject = facts ? *facts : emptyDictionary();
    const Foundation::Dictionary* screen = objectAt(deviceObject, "screen");
    const Foundation::Dictionary& screenObject = screen ? *screen : emptyDictionary();

    std::string line = "sdk " + textOr(sdkObject["name"]) + " " + textOr(sdkObject["version"]);
    if (sdkObject.contains("testing_mode"))
        line += " testing " + textOr(sdkObject["testing_mode"]);
    line += ", screen " + textOr(screenObject["width"]) + "x" + textOr(screenObject["height"]) + "@" +
            textOr(screenObject["scale"]);
    std::string identities;
    if (const Foundation::Dictionary* ids = objectAt(deviceObject, "identities"))
        for (const auto& [key, value] : *ids)
            identities.append(identities.empty() ? "" : "+").append(logText(key));
    line += ", identities " + (identities.empty() ? std::string("none") : identities);
    if (app && app->contains("install_not_registered"))
        line += ", install not registered";
    if (device.contains("social"))
        line += ", user facts";
    return line;
}

std::string analyticsSummary(const Foundation::Dictionary& post)
{
    std::string groups;
    if (const Foundation::Dictionary* events = objectAt(post, "events"))
        for (const auto& [key, value] : *events) {
            std::string group = logText(key);
            if (value.isArray()) {
                group.append(" ").append(std::to_string(value.count()));
            } else if (value.isDictionary()) {
                std::string inner;
                for (const auto& [eventKey, event] : value.dictionary())
                    inner += (inner.empty() ? "" : ", ") +
                             (event.isArray() ? std::to_string(event.count()) + " " + logText(eventKey)
                                              : logText(eventKey));
                group += "(" + inner + ")";
            }
            groups += (groups.empty() ? "" : ", ") + group;
        }
    const Foundation::Dictionary* device = objectAt(post, "device");
    return "events " + (groups.empty() ? std::string("none") : groups) + "; " +
           deviceSummary(device ? *device : emptyDictionary());
}

} // namespace Demo::Promotion
