// What the demo's rich-media network answers, and its reading of what the kit sends: the
// creatives (pages/creative.html around the page functions of pages/answers.html, one per outcome
// the kit tells apart, one that answers nothing and one that links to a click-through), the
// handshake's XML reply, and the name=value pairs of an ad request's query or a handshake body.
//
//     const Creative* creative = creativeNamed("house");
//     std::string page = creativePage(*creative, {.kind = "banner", .width = 320, .height = 50,
//                                                 .cid = "c100001"});
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Demo::Cadrelle {

// One creative: what its GetCdError() answers (none: the page defines no page functions at
// all, so every answer is empty), and whether its body links to the click-through route.
struct Creative {
    const char* name;
    const char* error;
    bool links;
    const char* title;
    const char* note;
    // A rich-media creative: the behaviour its own script (pages/rich.html) runs through the
    // ad's MRAID or ORMMA interface once it is ready. Nothing for a plain creative.
    const char* rich = nullptr;
};

inline constexpr Creative Creatives[] = {
    {"click", "OK", true, "Kelmora", "Новые серии каждый день"},
    {"ok", "OK", false, "Kelmora", "Новые серии каждый день"},
    {"house", "House Ad", false, "Kelmora", "Реклама сети"},
    {"internal", "Internal Error", false, "Kelmora", "Ошибка сервера"},
    {"invalid", "Invalid Input", false, "Kelmora", "Неверный запрос"},
    {"unknown", "Unknown AppID", false, "Kelmora", "Приложение не найдено"},
    {"silent", nullptr, false, "Kelmora", "Без ответа"},
    {"expand", "OK", false, "Kelmora", "Во весь экран", "expand"},
    {"expand-custom", "OK", false, "Kelmora", "Своя кнопка", "expand-custom"},
    {"expand-url", "OK", false, "Kelmora", "Новая страница", "expand-url"},
    {"resize", "OK", false, "Kelmora", "Больше места", "resize"},
    {"ormma-resize", "OK", false, "Kelmora", "Больше места", "ormma-resize"},
    {"hide-show", "OK", false, "Kelmora", "Прячется", "hide-show"},
    {"open", "OK", false, "Kelmora", "Подробнее", "open"},
    {"orientation", "OK", false, "Kelmora", "Только портрет", "orientation"},
    {"calendar", "OK", false, "Kelmora", "Премьера сезона", "calendar"},
    {"picture", "OK", false, "Kelmora", "Постер", "picture"},
    {"video", "OK", false, "Kelmora", "Трейлер", "video"},
    {"console", "OK", false, "Kelmora", "Журнал", "console"},
    // Creatives that try to run their own script in the kit or to command it from a frame.
    {"inject-command", "OK", false, "Kelmora", "Кавычка", "inject-command"},
    {"inject-parameter", "OK", false, "Kelmora", "Кавычка", "inject-parameter"},
    {"inject-frame", "OK", false, "Kelmora", "Рамка", "inject-frame"},
    // A creative whose frames ask to be loaded again and then run their script without end.
    {"reloop", "OK", false, "Kelmora", "Рамки", "reloop"},
};

// Nothing for a name not in Creatives.
const Creative* creativeNamed(std::string_view name);

// What a creative page is made for: its kind ("banner", "text" or "fullscreen", the body's
// class), the size it answers, the client id it hands out and where its link leads.
struct PageFacts {
    std::string kind;
    int width = 320;
    int height = 50;
    std::string cid;
    std::string clickURL;
    // The full-screen ad's "Подробнее" link (a full-screen ad that links has it): the offer's landing page on
    // the ad host.
    std::string landingURL;
    // A rich-media creative's: the ad host its script takes pages and media from
    // ("https://ads.cadrelle.com") and where an MRAID resize puts the close region.
    std::string origin;
    std::string closePosition = "top-right";
};

// The pages a rich-media creative loads from the ad host under /simpleM2M/rich/: "expanded" (the
// page of an expansion with a URL), "frame" (a framed page that sends a command) and "reloop" (a
// framed page that asks to be loaded again, then runs its script without end). Nothing for
// another name.
std::optional<std::string> richPage(std::string_view name);

// The movie a rich-media creative plays: a few bytes of an MP4's first box, which the platform's
// player takes by its address and never reads.
std::string demoMovie();

// The landing page a full-screen ad's "Подробнее" opens in the kit's browser: the offer again,
// with its "Установить" link to the click-through.
std::string landingPage(const std::string& clickURL);

// The creative as the kit receives it: an HTML fragment (the kit puts it inside its own body),
// styled by its <style> sheet; every outside text stands in an attribute, HTML-escaped.
std::string creativePage(const Creative& creative, const PageFacts& facts);

// The handshake reply: <handShake status="..."> with "cid", "cuid" (each left out when empty)
// and one element per adapter holding its value.
std::string handshakeReply(std::string_view status, std::string_view cid, std::string_view cuid,
                           const std::vector<std::pair<std::string, std::string>>& adapters);

// "a=1&b=x%26y": the pairs in order, each name and value percent-decoded ("+" stays, as the
// kit writes none for a blank); a malformed escape keeps its text as sent. A part without "="
// is a name with an empty value; empty parts are skipped.
std::vector<std::pair<std::string, std::string>> decodePairs(std::string_view text);

} // namespace Demo::Cadrelle
