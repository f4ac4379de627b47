#include "platform/foundation/Bundle.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringsFile.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace Foundation {

namespace fs = std::filesystem;

namespace {

std::mutex s_mainMutex;
// Never destroyed: threads still at work while the process exits look the main bundle up.
NoDestructor<std::shared_ptr<Bundle>> s_main;

std::string defaultMainBundlePath()
{
    if (const char* env = std::getenv("KELMORA_BUNDLE"); env && *env)
        return env;
    return KELMORA_RESOURCES_DIR;
}

std::string imagesPath()
{
    if (const char* env = std::getenv("KELMORA_IMAGES"); env && *env)
        return env;
    return KELMORA_IMAGES_DIR;
}

// A relative path that stays inside the bundle: no absolute path, no "..".
bool staysInside(std::string_view path)
{
    if (!path.empty() && path.front() == '/')
        return false;
    for (const auto& part : fs::path(path))
        if (part == "..")
            return false;
    return true;
}

std::string normalizedType(std::string_view type)
{
    if (!type.empty() && type.front() == '.')
        type.remove_prefix(1);
    return std::string(type);
}

} // namespace

std::shared_ptr<Bundle> Bundle::mainBundle()
{
    std::lock_guard lock(s_mainMutex);
    if (!*s_main)
        *s_main = std::make_shared<Bundle>(defaultMainBundlePath(), imagesPath());
    return *s_main;
}

void Bundle::setMainBundlePath(const std::string& path)
{
    auto bundle = std::make_shared<Bundle>(path, imagesPath());
    std::lock_guard lock(s_mainMutex);
    *s_main = std::move(bundle);
}

namespace {

struct Frameworks {
    std::mutex mutex;
    std::map<std::string, std::function<bool()>, std::less<>> loaders;
};

Frameworks& frameworks()
{
    static NoDestructor<Frameworks> s_frameworks;
    return *s_frameworks;
}

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

void Bundle::registerFramework(const std::string& path, std::function<bool()> loader)
{
    std::lock_guard lock(frameworks().mutex);
    frameworks().loaders[withoutTrailingSlash(path)] = std::move(loader);
}

void Bundle::unregisterFramework(const std::string& path)
{
    std::lock_guard lock(frameworks().mutex);
    frameworks().loaders.erase(withoutTrailingSlash(path));
}

bool Bundle::load()
{
    if (!m_loaded && m_loader)
        m_loaded = m_loader();
    return m_loaded;
}

std::shared_ptr<Bundle> Bundle::bundleWithPath(const std::string& path)
{
    {
        std::lock_guard lock(frameworks().mutex);
        auto found = frameworks().loaders.find(withoutTrailingSlash(path));
        if (found != frameworks().loaders.end()) {
            auto bundle = std::make_shared<Bundle>(path);
            bundle->m_loader = found->second;
            return bundle;
        }
    }
    std::error_code ec;
    if (!fs::is_directory(path, ec))
        return nullptr;
    return std::make_shared<Bundle>(path);
}

Bundle::Bundle(std::string path, std::string imagesPath)
    : m_path(std::move(path)), m_imagesPath(std::move(imagesPath))
{
    while (m_path.size() > 1 && m_path.back() == '/')
        m_path.pop_back();
    if (auto info = PropertyList::fromFile(m_path + "/Info.plist"); info && info->isDictionary())
        m_info = info->dictionary();
    std::error_code ec;
    for (fs::directory_iterator it(m_path, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& p = it->path();
        if (p.extension() == ".lproj" && it->is_directory(ec))
            m_localizations.push_back(p.stem().string());
    }
    std::sort(m_localizations.begin(), m_localizations.end());
}

Value Bundle::objectForInfoDictionaryKey(std::string_view key) const
{
    if (auto table = loadTable("InfoPlist"); const Value* localized = table->find(key))
        return *localized;
    return m_info[key];
}

std::string Bundle::bundleIdentifier() const
{
    return m_info["CFBundleIdentifier"].string();
}

std::string Bundle::developmentLocalization() const
{
    const Value& region = m_info["CFBundleDevelopmentRegion"];
    return region.isString() && !region.string().empty() ? region.string() : "en";
}

std::vector<std::string> Bundle::preferredLocalizations() const
{
    std::vector<std::string> out;
    auto add = [&](const std::string& name) {
        if (std::find(out.begin(), out.end(), name) == out.end() &&
            std::binary_search(m_localizations.begin(), m_localizations.end(), name))
            out.push_back(name);
    };
    for (const auto& language : Locale::preferredLanguages()) {
        add(language);
        // "ru-RU" and "ru_RU" fall back to the plain language.
        if (auto cut = language.find_first_of("-_"); cut != std::string::npos)
            add(language.substr(0, cut));
    }
    add(developmentLocalization());
    return out;
}

std::vector<std::string> Bundle::searchFolders(std::string_view directory) const
{
    std::vector<std::string> folders;
    std::string sub = directory.empty() ? std::string() : std::string("/").append(directory);
    folders.push_back(m_path + sub);
    for (const auto& localization : preferredLocalizations())
        folders.push_back(m_path + "/" + localization + ".lproj" + sub);
    if (!m_imagesPath.empty())
        folders.push_back(m_imagesPath + sub);
    return folders;
}

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view type,
                                                   std::string_view directory) const
{
    if (!staysInside(name) || !staysInside(directory))
        return std::nullopt;
    std::string ext = normalizedType(type);
    if (name.empty()) {
        auto all = pathsForResourcesOfType(ext, directory);
        if (all.empty())
            return std::nullopt;
        return all.front();
    }
    std::string file = ext.empty() ? std::string(name) : std::string(name) + "." + ext;
    std::error_code ec;
    for (const auto& folder : searchFolders(directory)) {
        std::string candidate = folder + "/" + file;
        if (fs::exists(candidate, ec))
            return candidate;
    }
    return std::nullopt;
}

std::optional<URL> Bundle::URLForResource(std::string_view name, std::string_view type,
                                          std::string_view directory) const
{
    auto path = pathForResource(name, type, directory);
    if (!path)
        return std::nullopt;
    return URL::fileURLWithPath(*path);
}

std::vector<std::string> Bundle::pathsForResourcesOfType(std::string_view type,
                                                         std::string_view directory) const
{
    std::vector<std::string> out;
    if (!staysInside(directory))
        return out;
    std::string ext = normalizedType(type);
    for (const auto& folder : searchFolders(directory)) {
        std::vector<std::string> found;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const auto& p = it->path();
            if (ext.empty() ? p.extension() != ".lproj" : p.extension() == "." + ext)
                found.push_back(p.string());
        }
        std::sort(found.begin(), found.end());
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

Bundle::Table Bundle::loadTable(std::string_view table) const
{
    std::string name = table.empty() ? std::string("Localizable") : std::string(table);
    auto preferred = preferredLocalizations();
    // The table found depends on the preferred languages, which the device profile may change.
    std::string cacheKey = name;
    for (const auto& p : preferred)
        cacheKey += "\n" + p;
    {
        std::lock_guard lock(m_tablesMutex);
        if (auto it = m_tables.find(cacheKey); it != m_tables.end())
            return it->second;
    }
    auto loaded = std::make_shared<Dictionary>();
    if (auto path = pathForResource(name, "strings")) {
        std::string error;
        auto bytes = Data::contentsOfFile(*path);
        if (auto parsed = bytes ? StringsFile::parse(*bytes, &error) : std::nullopt)
            *loaded = std::move(*parsed);
        else
            log("Bundle: cannot read the strings table %@: %@", *path, bytes ? error : "unreadable");
    }
    std::lock_guard lock(m_tablesMutex);
    return m_tables.emplace(cacheKey, std::move(loaded)).first->second;
}

std::string Bundle::localizedString(std::string_view key, std::string_view value,
                                    std::string_view table) const
{
    if (auto t = loadTable(table); const Value* text = t->find(key))
        return text->string();
    return std::string(value.empty() ? key : value);
}

std::string localizedString(std::string_view key)
{
    return Bundle::mainBundle()->localizedString(key);
}

} // namespace Foundation
