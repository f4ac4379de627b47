// The outside video site as the demo plays it: the embed page of a voice-over
// ("/video_ext.php?oid=...&id=...&hash=...") and the video files that page points to.
//
// The page names its charset in its content type (windows-1251 for half the episodes, UTF-8 for
// the others) and lists the voice-over's files as `<source src="...">` elements, smallest size
// first. The application cuts the address between the first `<source src="` and the first
// ".mp4" of the page and swaps the three characters before ".mp4" for each size tag, so nothing
// before the first source mentions ".mp4", and every file address ends in
// "<hash>.<size tag>.mp4". Windows-1251 pages write the addresses with escaped slashes ("\/"),
// as a page that takes them from a script would; the application removes the backslashes.
// The addresses start with the file base the server gives: its plain HTTP listener, or its TLS
// listener when the server is told to name https addresses.
#pragma once

#include "demo/Catalogue.h"

#include <optional>
#include <string>

namespace Demo {

class VideoSite {
public:
    static constexpr const char* EmbedPath = "/video_ext.php";
    static constexpr const char* FilePath = "/videos/"; // + voice-over id + "/" + hash + "." + tag + ".mp4"

    struct Page {
        int status = 200;
        std::string contentType;
        std::string body; // in the charset named by contentType
    };
    struct File {
        uint64_t size = 0;
        uint32_t durationSeconds = 0;
    };

    // The page for the embed address's three values, when they name a voice-over of the
    // catalogue (the hash finds it; oid and id must be its numbers plus the episode's).
    static std::optional<Page> embedPage(const Catalogue& catalogue, const std::string& fileBase,
                                         const std::string& oid, const std::string& id,
                                         const std::string& hash);
    // What the site answers for an address it does not know.
    static Page missingPage();
    // The file of a voice-over in one size (index into Catalogue::SizeTags), when it exists.
    static std::optional<File> file(const Catalogue& catalogue, int64_t voiceOverId, const std::string& hash,
                                    const std::string& sizeTag);
    static std::string fileURL(const std::string& fileBase, const Catalogue::VoiceOver& voiceOver,
                               size_t sizeIndex);
    // The embed address of a voice-over, as the application builds it from the episode details.
    static std::string embedURL(const std::string& siteBase, const Catalogue::Place& place);
};

} // namespace Demo
