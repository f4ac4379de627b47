// An application bundle: a folder holding Info.plist, resources (images, nibs, seed data)
// and one "<language>.lproj" folder per localisation with its ".strings" tables. The main
// bundle is the repository's resources folder (or what the shell or KELMORA_BUNDLE names).
//
// Resources are found in the bundle's root first, then in the localisation folders in the
// user's order of preference, and last, for the main bundle, in the folder of the images the
// build draws (or the one KELMORA_IMAGES names), since the source folder holds no pictures.
// Localised texts come from the tables, which are read once and cached; a key missing from
// the table answers the given default, or the key itself when the default is empty, as the
// platform does.
#pragma once

#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Foundation {

class Bundle {
public:
    static std::shared_ptr<Bundle> mainBundle();
    // Makes the folder the main bundle from now on (objects already handed out keep theirs).
    static void setMainBundlePath(const std::string& path);
    // The bundle at a folder, or a framework registered under the path; nullptr otherwise.
    static std::shared_ptr<Bundle> bundleWithPath(const std::string& path);

    // The platform's frameworks are no folders here ("/System/Library/Frameworks/X.framework"):
    // a library that stands in for one registers the framework's path with a loader, which
    // answers whether the framework's classes can be had (and makes them known by name).
    // bundleWithPath then answers a bundle for the path, and load() runs the loader.
    static void registerFramework(const std::string& path, std::function<bool()> loader);
    static void unregisterFramework(const std::string& path);

    // `imagesPath`, when given, is searched after the bundle's own folders.
    explicit Bundle(std::string path, std::string imagesPath = {});
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    const std::string& bundlePath() const { return m_path; }

    // Loads a framework's code: true when a registered framework's loader succeeds; a folder
    // bundle holds no code and never loads. isLoaded tells whether load() succeeded once.
    bool load();
    bool isLoaded() const { return m_loaded; }
    // The bundle keeps its resources in its root folder, as the phone's application bundles do.
    const std::string& resourcePath() const { return m_path; }
    URL bundleURL() const { return URL::fileURLWithPath(m_path, true); }

    // Info.plist (XML or binary); empty when missing or unreadable.
    const Dictionary& infoDictionary() const { return m_info; }
    // The localised value (the "InfoPlist" table) when there is one, else the info entry.
    Value objectForInfoDictionaryKey(std::string_view key) const;
    std::string bundleIdentifier() const;

    // The resource file "name.type" ("name" alone when the type is empty) in the bundle's
    // folder `directory` (the root when empty), or nothing. Names leaving the bundle
    // ("..", absolute paths) find nothing.
    std::optional<std::string> pathForResource(std::string_view name, std::string_view type,
                                               std::string_view directory = {}) const;
    std::optional<URL> URLForResource(std::string_view name, std::string_view type,
                                      std::string_view directory = {}) const;
    // Every resource with the extension in that folder, in the search order, sorted by name.
    std::vector<std::string> pathsForResourcesOfType(std::string_view type,
                                                     std::string_view directory = {}) const;

    // The localisations the bundle has ("en", "ru"), sorted.
    const std::vector<std::string>& localizations() const { return m_localizations; }
    // "CFBundleDevelopmentRegion" of Info.plist, else "en".
    std::string developmentLocalization() const;
    // The bundle's localisations in search order: those matching the user's preferred
    // languages in that order, then the development localisation.
    std::vector<std::string> preferredLocalizations() const;

    // The text of `key` in `table` ("Localizable" when empty).
    std::string localizedString(std::string_view key, std::string_view value = {},
                                std::string_view table = {}) const;

private:
    using Table = std::shared_ptr<const Dictionary>;
    std::vector<std::string> searchFolders(std::string_view directory) const;
    Table loadTable(std::string_view table) const;

    std::string m_path;
    std::string m_imagesPath;
    std::function<bool()> m_loader;
    bool m_loaded = false;
    Dictionary m_info;
    std::vector<std::string> m_localizations;
    mutable std::mutex m_tablesMutex;
    mutable std::unordered_map<std::string, Table> m_tables;
};

// The main bundle's text for the key in the default table with an empty default: what the
// interface's localised texts use.
std::string localizedString(std::string_view key);

} // namespace Foundation
