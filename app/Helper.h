// Addresses and titles the details and the downloads derive from the catalogue: the embed page
// of a voice-over on the outside video site, and the library title of a downloaded episode.
//
//     language->setVkLink(Helper::episodeVKLink(entry, showId, season, episode));
//
// The video site's host is configuration: the shell sets it at start-up (setVideoSiteHost, the
// built-in demo server's TLS listener), else the environment's KELMORA_VIDEO_SITE, else
// DefaultVideoSiteHost.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class Language;

class Helper {
public:
    static constexpr const char* DefaultVideoSiteHost = "127.0.0.1:8443";
    static constexpr const char* VideoSiteEnvironmentVariable = "KELMORA_VIDEO_SITE";

    // "https://<host>/video_ext.php?oid=..&id=..&hash=..": oid and id are the entry's "apple" and
    // "harlund" each plus show, season and episode (64-bit sums), hash its "microsoft"; every
    // query value is percent-encoded.
    static std::string episodeVKLink(const Foundation::Value& entry, const Foundation::Value& tvShowId,
                                     const Foundation::Value& seasonNumber,
                                     const Foundation::Value& episodeNumber);
    // "<show title> - Сезон <season>" for an episode's voice-over, the show looked up in the
    // voice-over's own context (on its thread); an unknown show gives an empty title.
    static std::string artworkTitleForLanguage(const std::shared_ptr<Language>& language);

    // "host[:port]".
    static std::string videoSiteHost();
    // The host from now on; false (nothing changes) for anything but a host with an optional port.
    static bool setVideoSiteHost(const std::string& host);
};
