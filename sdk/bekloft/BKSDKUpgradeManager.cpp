#include "sdk/bekloft/BKSDKUpgradeManager.h"

#include "sdk/bekloft/BKMessagePack.h"
#include "sdk/bekloft/BKSDK.h"

#include "platform/foundation/NoDestructor.h"

#include <filesystem>

namespace {

std::string versionFilePath()
{
    return bk_cache_directory() + "/latest_upgrade_version.msgpack";
}

} // namespace

std::shared_ptr<BKSDKUpgradeManager> BKSDKUpgradeManager::sharedSDKUpgradeManager()
{
    static Foundation::NoDestructor<std::shared_ptr<BKSDKUpgradeManager>> s_manager(
        std::make_shared<BKSDKUpgradeManager>());
    return *s_manager;
}

std::vector<BKSDKUpgradeManager::Step> BKSDKUpgradeManager::_upgradePaths() const
{
    return {{13.5, [] {
                 // The layout before 13 is not read any more: start the folder afresh.
                 std::error_code ec;
                 std::filesystem::remove_all(bk_cache_directory(), ec);
                 std::filesystem::create_directories(bk_cache_directory(), ec);
             }}};
}

int32_t BKSDKUpgradeManager::_getCurrentSDKUpgradeVersion() const
{
    auto data = BKMessagePack::messagePackWithContentsOfFile(versionFilePath());
    if (!data)
        return 0;
    auto map = BKMessagePack::unpackDictionary(data->data());
    if (!map)
        return 0;
    Foundation::Value version = map->get("version");
    return version.isNumber() && !version.isBool() ? static_cast<int32_t>(version.integerValue()) : 0;
}

void BKSDKUpgradeManager::_setCurrentSDKUpgradeVersion(int32_t version) const
{
    auto packed = BKMessagePack::pack(
        Foundation::Value(Foundation::Dictionary{{"version", Foundation::Value(version)}}));
    if (!packed)
        return;
    // Atomically: a temporary file renamed over the old one.
    std::string path = versionFilePath();
    std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return;
    bool written = std::fwrite(packed->bytes(), 1, packed->length(), file) == packed->length();
    written = std::fclose(file) == 0 && written;
    std::error_code ec;
    if (written)
        std::filesystem::rename(temporary, path, ec);
    else
        std::filesystem::remove(temporary, ec);
}

void BKSDKUpgradeManager::upgradeSDKIfNecessary()
{
    int32_t current = _getCurrentSDKUpgradeVersion();
    std::vector<Step> steps = _upgradePaths();
    size_t first = 0;
    for (size_t i = steps.size(); i-- > 0;) {
        if (static_cast<int32_t>(steps[i].version) <= current) {
            first = i + 1;
            break;
        }
    }
    for (size_t i = first; i < steps.size(); ++i)
        steps[i].upgrade();
    if (!steps.empty())
        _setCurrentSDKUpgradeVersion(static_cast<int32_t>(steps.back().version));
}
