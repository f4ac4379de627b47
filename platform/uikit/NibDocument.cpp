#include "platform/uikit/detail/NibDocument.h"

#include "platform/uikit/Nib.h"
#include "platform/uikit/detail/JSONValues.h"

#include <map>
#include <optional>

namespace UIKit::detail {

namespace {

// Deeper files are refused before they are read whole: the reader and the loader recurse.
constexpr int MaxDepth = 64;

struct TooDeep {};

struct ParseFailure {
    std::string path;
    std::string message;
};

[[noreturn]] void malformed(std::string path, std::string message)
{
    throw ParseFailure{std::move(path), std::move(message)};
}

std::string text(const Json& json, const std::string& path)
{
    if (!json.is_string() || json.get_ref<const std::string&>().empty())
        malformed(path, "expects a non-empty string");
    return json.get<std::string>();
}

class Parser {
public:
    NibDocument parse(const Json& root)
    {
        if (!root.is_object())
            malformed("", "expects an object with \"objects\" (and \"owner\")");
        const Json* objects = nullptr;
        const Json* owner = nullptr;
        for (const auto& [key, value] : root.items()) {
            if (key == "objects")
                objects = &value;
            else if (key == "owner")
                owner = &value;
            else
                malformed("", "unknown key \"" + key + "\" (expected \"objects\" and \"owner\")");
        }
        if (!objects || !objects->is_array())
            malformed("objects", "expects a list of objects");
        for (size_t i = 0; i < objects->size(); ++i)
            m_document.topLevelObjects.push_back(
                parseObject((*objects)[i], "objects[" + std::to_string(i) + "]"));
        if (owner) {
            if (!owner->is_object())
                malformed("owner", "expects an object with \"outlets\"");
            for (const auto& [key, value] : owner->items()) {
                if (key != "outlets")
                    malformed("owner", "unknown key \"" + key + "\" (expected \"outlets\")");
                m_document.ownerOutlets = parseOutlets(value, "owner.outlets");
            }
        }
        // References may name objects further down the file: resolved once every id is known.
        for (NibOutlet& outlet : m_document.ownerOutlets)
            resolve(outlet.destination, "owner.outlets." + outlet.name, false);
        for (NibObject& object : m_document.objects) {
            for (NibOutlet& outlet : object.outlets)
                resolve(outlet.destination, object.path + ".outlets." + outlet.name, false);
            for (size_t i = 0; i < object.actions.size(); ++i)
                resolve(object.actions[i].target, object.path + ".actions[" + std::to_string(i) + "].target",
                        true);
        }
        return std::move(m_document);
    }

private:
    size_t parseObject(const Json& json, const std::string& path)
    {
        if (!json.is_object() || !json.contains("class"))
            malformed(path, "expects an object with a \"class\"");
        // The entry is filled aside: parsing the subviews adds entries behind it.
        NibObject object;
        object.path = path;
        size_t index = m_document.objects.size();
        m_document.objects.emplace_back();
        for (const auto& [key, value] : json.items()) {
            std::string keyPath = path + "." + key;
            if (key == "class") {
                object.className = text(value, keyPath);
            } else if (key == "id") {
                std::string id = text(value, keyPath);
                if (id == NibFilesOwner || id == NibFirstResponder)
                    malformed(keyPath, "\"" + id + "\" is reserved");
                if (!m_ids.emplace(id, index).second)
                    malformed(keyPath, "a second object with the id \"" + id + "\"");
            } else if (key == "subviews") {
                if (!value.is_array())
                    malformed(keyPath, "expects a list of objects");
                for (size_t i = 0; i < value.size(); ++i)
                    object.subviews.push_back(parseObject(value[i], keyPath + "[" + std::to_string(i) + "]"));
            } else if (key == "outlets") {
                object.outlets = parseOutlets(value, keyPath);
            } else if (key == "actions") {
                object.actions = parseActions(value, keyPath);
            } else {
                object.properties.emplace_back(key, valueFromJSON(value));
            }
        }
        m_document.objects[index] = std::move(object);
        return index;
    }

    static std::vector<NibOutlet> parseOutlets(const Json& json, const std::string& path)
    {
        if (!json.is_object())
            malformed(path, "expects an object of outlet names and ids");
        std::vector<NibOutlet> outlets;
        for (const auto& [name, destination] : json.items()) {
            if (name.empty())
                malformed(path, "an outlet without a name");
            outlets.push_back({name, {text(destination, path + "." + name)}});
        }
        return outlets;
    }

    static std::vector<NibActionEntry> parseActions(const Json& json, const std::string& path)
    {
        if (!json.is_array())
            malformed(path, "expects a list of {\"event\", \"target\", \"action\"}");
        std::vector<NibActionEntry> actions;
        for (size_t i = 0; i < json.size(); ++i) {
            const Json& entry = json[i];
            std::string entryPath = path + "[" + std::to_string(i) + "]";
            if (!entry.is_object() || entry.size() != 3 || !entry.contains("event") ||
                !entry.contains("target") || !entry.contains("action"))
                malformed(entryPath, "expects {\"event\", \"target\", \"action\"}");
            NibActionEntry action;
            action.event = text(entry["event"], entryPath + ".event");
            action.target.name = text(entry["target"], entryPath + ".target");
            action.action = text(entry["action"], entryPath + ".action");
            actions.push_back(std::move(action));
        }
        return actions;
    }

    void resolve(NibReference& reference, const std::string& path, bool actionTarget) const
    {
        if (reference.name == NibFilesOwner) {
            reference.kind = NibReference::Kind::Owner;
        } else if (reference.name == NibFirstResponder) {
            if (!actionTarget)
                malformed(path, "an outlet cannot name the first responder");
            reference.kind = NibReference::Kind::FirstResponder;
        } else if (auto it = m_ids.find(reference.name); it != m_ids.end()) {
            reference.kind = NibReference::Kind::Object;
            reference.object = it->second;
        } else {
            malformed(path, "no object has the id \"" + reference.name + "\"");
        }
    }

    NibDocument m_document;
    std::map<std::string, size_t, std::less<>> m_ids;
};

} // namespace

Foundation::ErrorPtr nibError(int code, std::string_view nibName, std::string_view path,
                              std::string_view message)
{
    std::string description = "nib \"" + std::string(nibName) + "\"";
    description += path.empty() ? ": " : ", " + std::string(path) + ": ";
    description += message;
    return Foundation::Error::withDescription(NibErrorDomain, code, std::move(description));
}

std::shared_ptr<const NibDocument> parseNib(std::string_view nibName, std::string_view text,
                                            Foundation::ErrorPtr* error)
{
    try {
        Json root = Json::parse(text, [](int depth, Json::parse_event_t, Json&) {
            if (depth > MaxDepth)
                throw TooDeep();
            return true;
        });
        return std::make_shared<const NibDocument>(Parser().parse(root));
    } catch (const TooDeep&) {
        if (error)
            *error =
                nibError(NibErrorMalformed, nibName, "", "nested deeper than " + std::to_string(MaxDepth));
    } catch (const Json::exception& e) {
        if (error)
            *error = nibError(NibErrorMalformed, nibName, "", std::string("not JSON: ") + e.what());
    } catch (const ParseFailure& failure) {
        if (error)
            *error = nibError(NibErrorMalformed, nibName, failure.path, failure.message);
    }
    return nullptr;
}

} // namespace UIKit::detail
