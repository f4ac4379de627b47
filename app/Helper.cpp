#include "app/Helper.h"

#include "app/Artwork.h"
#include "app/ArtworkType.h"
#include "app/Episode.h"
#include "app/Language.h"
#include "libs/datastack/JCFetchRequest.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/String.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <mutex>
#include <optional>

using Foundation::Value;

namespace {

std::mutex s_hostMutex;
std::optional<std::string> s_videoSiteHost;

// A host name or address with an optional port: nothing that could add a path, a query, user
// information or a second host to the address it goes into.
bool isHost(const std::string& host)
{
    if (host.empty() || host.front() == ':' || host.front() == '.')
        return false;
    return std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
}

// The sum of 64-bit numbers, wrapping as the platform's 64-bit integers do.
int64_t sum(std::initializer_list<int64_t> terms)
{
    uint64_t total = 0;
    for (int64_t term : terms)
        total += uint64_t(term);
    return int64_t(total);
}

std::string queryValue(std::string_view text)
{
    return Foundation::percentEscape(text, "-._~");
}

} // namespace

std::string Helper::episodeVKLink(const Value& entry, const Value& tvShowId, const Value& seasonNumber,
                                  const Value& episodeNumber)
{
    int64_t numbers =
        sum({tvShowId.longLongValue(), seasonNumber.longLongValue(), episodeNumber.longLongValue()});
    std::string oid = std::to_string(sum({entry["apple"].longLongValue(), numbers}));
    std::string id = std::to_string(sum({entry["harlund"].longLongValue(), numbers}));
    const Value& hashValue = entry["microsoft"];
    std::string hash = hashValue.isString() || hashValue.isNumber() ? hashValue.stringValue() : std::string();
    return "https://" + videoSiteHost() + "/video_ext.php?oid=" + queryValue(oid) + "&id=" + queryValue(id) +
           "&hash=" + queryValue(hash);
}

std::string Helper::artworkTitleForLanguage(const std::shared_ptr<Language>& language)
{
    if (!language)
        return {};
    std::shared_ptr<Episode> episode = language->episode();
    int32_t seasonNumber = episode ? episode->seasonNumber() : 0;
    std::shared_ptr<Artwork> show;
    if (auto context = language->managedObjectContext())
        show = JCFetchRequest<Artwork>::fetchOneObjectWithPredicate(
            CoreData::Predicate::predicateWithFormat("(backendId == %d) AND (type == %d)",
                                                     episode ? episode->parentId() : 0,
                                                     int32_t(ArtworkTypeTVShow)),
            context);
    return Foundation::format("%@ - Сезон %d", show ? show->title() : std::string(), seasonNumber);
}

std::string Helper::videoSiteHost()
{
    std::lock_guard lock(s_hostMutex);
    if (!s_videoSiteHost) {
        Value configured = Foundation::ProcessInfo::processInfo().environment()[VideoSiteEnvironmentVariable];
        s_videoSiteHost = configured.isString() && isHost(configured.string())
                              ? configured.string()
                              : std::string(DefaultVideoSiteHost);
    }
    return *s_videoSiteHost;
}

bool Helper::setVideoSiteHost(const std::string& host)
{
    if (!isHost(host))
        return false;
    std::lock_guard lock(s_hostMutex);
    s_videoSiteHost = host;
    return true;
}
