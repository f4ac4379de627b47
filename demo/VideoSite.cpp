#include "demo/VideoSite.h"

#include "demo/Documents.h"
#include "demo/Pages.h"
#include "platform/foundation/String.h"

namespace Demo {

namespace {

int64_t episodeSum(const Catalogue::Place& place)
{
    return place.show->id + place.season->number + place.episode->number;
}

} // namespace

std::optional<VideoSite::Page> VideoSite::embedPage(const Catalogue& catalogue, const std::string& fileBase,
                                                    const std::string& oid, const std::string& id,
                                                    const std::string& hash)
{
    std::optional<Catalogue::Place> place = catalogue.voiceOverWithHash(hash);
    std::optional<int64_t> owner = Foundation::exactIntegerValue(oid),
                           video = Foundation::exactIntegerValue(id);
    if (!place || !owner || !video || *owner != place->voiceOver->apple + episodeSum(*place) ||
        *video != place->voiceOver->harlund + episodeSum(*place))
        return std::nullopt;

    const Catalogue::VoiceOver& voice = *place->voiceOver;
    bool windows1251 = place->episode->windows1251Page;
    const char* charset = windows1251 ? "windows-1251" : "utf-8";
    std::string sources;
    for (size_t i = 0; i < Catalogue::SizeTags.size(); ++i) {
        if (!voice.fileSizes[i])
            continue;
        std::string address = fileURL(fileBase, voice, i);
        if (windows1251)
            address = Foundation::replaceOccurrences(address, "/", "\\/");
        sources += "<source src=\"" + address + "\" type=\"video/mp4\" />\n";
    }
    std::string title = Pages::escapeHTML(place->show->title) + " — сезон " +
                        std::to_string(place->season->number) + ", серия " +
                        std::to_string(place->episode->number);
    std::string page =
        std::string("<!DOCTYPE html>\n<html>\n<head>\n") +
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset + "\">\n" + "<title>" +
        title + "</title>\n" +
        "<style>body{margin:0;background:#000;color:#ccc;font:12px sans-serif}</style>\n" +
        "</head>\n<body>\n<div id=\"video_box\">\n" +
        "<video id=\"video_player\" width=\"607\" height=\"360\" controls preload=\"none\" "
        "poster=\"" +
        Documents::thumbnailURL(fileBase, place->show->id, place->season->number, place->episode->number) +
        "\">\n" + sources + "</video>\n" + "<div class=\"video_title\">" +
        Pages::escapeHTML(place->episode->title) + " (" + voice.language + ")</div>\n" +
        "</div>\n</body>\n</html>\n";
    if (windows1251) {
        // Every character of the page exists in windows-1251, so the conversion cannot fail.
        page = Foundation::encodeCharset(page, "windows-1251").value_or(page);
    }
    return Page{200, std::string("text/html; charset=") + charset, page};
}

VideoSite::Page VideoSite::missingPage()
{
    return {
        404, "text/html; charset=utf-8",
        "<!DOCTYPE html>\n<html>\n<head><title>Видеозапись не найдена</title></head>\n"
        "<body><div class=\"video_error\">Видеозапись не найдена или была удалена.</div></body>\n</html>\n"};
}

std::optional<VideoSite::File> VideoSite::file(const Catalogue& catalogue, int64_t voiceOverId,
                                               const std::string& hash, const std::string& sizeTag)
{
    std::optional<Catalogue::Place> place = catalogue.voiceOver(voiceOverId);
    if (!place || place->voiceOver->hash != hash)
        return std::nullopt;
    for (size_t i = 0; i < Catalogue::SizeTags.size(); ++i)
        if (sizeTag == Catalogue::SizeTags[i] && place->voiceOver->fileSizes[i])
            return File{place->voiceOver->fileSizes[i], place->episode->durationSeconds};
    return std::nullopt;
}

std::string VideoSite::fileURL(const std::string& fileBase, const Catalogue::VoiceOver& voiceOver,
                               size_t sizeIndex)
{
    return fileBase + FilePath + std::to_string(voiceOver.id) + "/" + voiceOver.hash + "." +
           Catalogue::SizeTags[sizeIndex] + ".mp4";
}

std::string VideoSite::embedURL(const std::string& siteBase, const Catalogue::Place& place)
{
    return siteBase + EmbedPath + "?oid=" + std::to_string(place.voiceOver->apple + episodeSum(place)) +
           "&id=" + std::to_string(place.voiceOver->harlund + episodeSum(place)) +
           "&hash=" + place.voiceOver->hash;
}

} // namespace Demo
