// Loading a styled page: a page of about 10 KB, the size of an ad creative's (--kb=N; 200 is the
// size of webview_load_eval's catalogue page), of header, navigation,
// themed episode cards in rows of columns, lists and tables, with 20 inline scripts
// (--scripts=N) and a style sheet of about 200 rules in a <style> element of its head, as a
// small site or an ad creative writes one: a reset, type, tag, class, id, descendant and child
// selectors, :first-child, :last-child and :nth-child, utility and column classes, themes, rules
// that match nothing on this page, shorthands (margin, padding, border, font, background), two
// @media blocks. Ours is the page host: the document parsed into its DOM, the sheet read, the
// scripts run, the load events, then the first layout at a tablet's width (the cascade over
// every element and the boxes), and the scripts' total read back. The baseline is the bare
// engine on the same HTML with the same scripts (gumbo parses it, a bare Duktape heap runs the
// scripts and reads the total), which knows nothing of style. Both sides must answer the same
// total. Figures are the median of 5 runs (--runs=N; at least 7 when a run is under a second),
// the sides taking turns, in milliseconds. Prints
//   BENCH webview_load_styled ours=<ms> duktape_gumbo=<ms> ratio=<ours/baseline> unit=ms
//         ours_layout_ms=<ms> rules=<n> ratio_min=<r> ratio_max=<r>
// where ours_layout_ms is the median of the first layout alone (the cascade included) and rules
// counts the sheet's style rules (those inside @media included).
#include "bench/webview/PageLoad.h"
#include "platform/foundation/SharedHeap.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The hand-written part of the sheet: what a site's own rules look like.
constexpr const char* kSheet = R"css(
html, body, div, span, h1, h2, h3, p, a, ul, li, table, tr, td, img { margin: 0; padding: 0; border: 0; }
* { box-sizing: border-box; }
html { font-size: 16px; }
body { font: 14px/1.4 "Helvetica Neue", Arial, sans-serif; color: #222; background: #f4f4f4; }
a { color: #0a58ca; text-decoration: none; }
a:hover { text-decoration: underline; }
b, strong { font-weight: bold; }
h1 { font-size: 28px; font-weight: bold; margin: 0 0 12px; }
h2 { font-size: 18px; font-weight: bold; margin: 0 0 8px; line-height: 1.2; }
h3 { font-size: 15px; font-weight: bold; }
p { margin: 0 0 8px; }
ul { list-style: none; }
table { width: 100%; border-collapse: collapse; }
td { padding: 2px 6px; border: 1px solid #ddd; text-align: center; }
img { max-width: 100%; height: auto; }
#page { max-width: 1024px; margin: 0 auto; padding: 0 12px; }
#header { position: relative; height: 56px; padding: 8px 12px; background-color: #1b2a4a; color: #fff; }
#header .logo { display: inline-block; width: 120px; height: 40px; background: url(logo.png) no-repeat; }
#header .search { position: absolute; top: 12px; right: 12px; width: 200px; }
#header .search input { width: 100%; padding: 4px 8px; border: 1px solid #445; border-radius: 4px; }
#nav { background: #243a66; white-space: nowrap; overflow: hidden; }
#nav ul { margin: 0; padding: 0 8px; }
#nav li { display: inline-block; padding: 8px 10px; vertical-align: middle; }
#nav li a { color: #dde; font-weight: bold; }
#nav li:first-child a { color: #fff; }
#nav li:last-child { float: right; }
#nav > ul > li.active { background-color: #35508a; border-bottom: 3px solid #f90; }
.row { margin: 0 -6px; overflow: hidden; }
.row > .col { display: inline-block; vertical-align: top; padding: 0 6px; }
.episode { position: relative; margin: 0 0 12px; padding: 10px 12px; background: #fff;
           border: 1px solid #dcdcdc; border-radius: 6px; }
.episode h2 { color: #1b2a4a; white-space: nowrap; overflow: hidden; }
.episode > p { color: #444; line-height: 20px; }
.episode p b { color: #c00; }
.episode p a { border-bottom: 1px dotted #0a58ca; }
.episode ul { margin: 6px 0; padding-left: 16px; }
.episode ul li { display: list-item; font-size: 13px; }
.episode ul li:nth-child(2n+1) { color: #555; }
.episode ul li:nth-child(2) { font-style: italic; }
.episode table td:first-child { font-weight: bold; width: 30%; }
.episode table td:last-child { text-align: right; }
.episode .badge { position: absolute; top: 8px; right: 8px; padding: 2px 6px; border-radius: 10px;
                  font: bold 11px/16px sans-serif; color: #fff; background-color: #e25; }
.episode .badge.new { background-color: #2a5; }
.episode:nth-child(3n) { border-color: #bbb; }
.episode .meta { font-size: 12px; color: #888; margin-top: 4px; }
.episode .meta span + span { margin-left: 8px; }
.card-footer { padding: 6px 12px; border-top: 1px solid #eee; text-align: right; }
.button { display: inline-block; padding: 6px 14px; border: 1px solid #0a58ca; border-radius: 4px;
          color: #fff; background-color: #0a58ca; font-weight: bold; text-align: center; }
.button:hover { background-color: #0847a8; }
.button.secondary { color: #0a58ca; background-color: transparent; }
.hidden { display: none !important; }
.invisible { visibility: hidden; }
.clearfix { overflow: hidden; }
.text-center { text-align: center; }
.text-right { text-align: right; }
.nowrap { white-space: nowrap; }
.muted { color: #999 !important; opacity: 0.8; }
#footer { margin-top: 24px; padding: 16px 12px; border-top: 2px solid #1b2a4a; font-size: 12px; color: #666; }
#footer a { color: #666; }
#footer p:last-child { margin-bottom: 0; }
.modal { position: fixed; top: 0; right: 0; bottom: 0; left: 0; z-index: 100; background: rgba(0, 0, 0, 0.6); }
.modal .dialog { width: 480px; margin: 80px auto; padding: 20px; background: #fff; border-radius: 8px; }
.close { position: absolute; top: 4px; right: 4px; width: 30px; height: 30px; z-index: 10; }
@media (max-width: 600px) {
  #header .search { display: none; }
  .row > .col { width: 100% !important; }
  .episode { padding: 8px; border-radius: 0; }
  h1 { font-size: 22px; }
}
@media (orientation: portrait) {
  #nav li { padding: 8px 6px; }
  .episode h2 { font-size: 16px; }
  .modal .dialog { width: 90%; margin-top: 40px; }
}
@media print {
  #nav, #footer { display: none; }
}
@font-face { font-family: "Icons"; src: url(icons.woff); }
)css";

const char* const kColours[] = {"#7a1f3d", "#1f6f7a", "#3d7a1f", "#7a5c1f", "#4b1f7a",
                                "#1f3d7a", "#7a1f6b", "#2f7a1f", "#7a3a1f", "#1f7a5c"};

// The sheet: the hand-written rules, then families of generated ones as frameworks and themes
// add them. `rules` is set to the number of style rules.
std::string makeSheet(int& rules)
{
    std::string sheet = kSheet;
    for (int i = 1; i <= 12; ++i)
        sheet += ".col-" + std::to_string(i) + " { width: " + std::to_string(i * 100.0 / 12).substr(0, 6) +
                 "%; }\n";
    const char* sides[] = {"top", "bottom", "left", "right"};
    for (int i = 0; i <= 4; ++i)
        for (const char* side : sides) {
            std::string n = std::to_string(i * 4);
            sheet += ".m" + std::string(1, side[0]) + "-" + std::to_string(i) + " { margin-" + side + ": " +
                     n + "px; }\n";
            sheet += ".p" + std::string(1, side[0]) + "-" + std::to_string(i) + " { padding-" + side + ": " +
                     n + "px; }\n";
        }
    for (int t = 0; t < 10; ++t) {
        std::string theme = ".theme-" + std::to_string(t);
        std::string colour = kColours[t];
        sheet += theme + " .episode h2 { color: " + colour + "; border-bottom: 2px solid " + colour + "; }\n";
        sheet += theme + " .episode .badge { background-color: " + colour + "; }\n";
        sheet += theme + " .button { background-color: " + colour + "; border-color: " + colour + "; }\n";
        sheet += theme + " > .row > .col:first-child .episode { border-left: 4px solid " + colour + "; }\n";
        sheet += theme + " a:hover { color: " + colour + "; }\n";
    }
    // A component library's rules for widgets this page does not have.
    const char* widgets[] = {"carousel", "tabs", "rating", "player", "comments", "share", "tooltip", "pager"};
    for (const char* widget : widgets) {
        std::string w = widget;
        sheet += "." + w + " { position: relative; margin: 8px 0; padding: 8px; border: 1px solid #ccc; }\n";
        sheet += "." + w + "-item { display: inline-block; width: 25%; padding: 4px; }\n";
        sheet += "." + w + " ." + w + "-item:nth-child(4n+1) { clear: left; }\n";
        sheet += "#" + w + "-main ." + w + "-title { font: italic bold 13px/1.2 serif; }\n";
        sheet += "." + w + " > ." + w +
                 "-close { position: absolute; top: 0; right: 0; width: 24px; height: 24px; }\n";
    }
    // Every rule closes with a "}", and so do the three @media blocks and the @font-face rule.
    rules = int(std::count(sheet.begin(), sheet.end(), '}')) - 4;
    return sheet;
}

// The page: the sheet in the head, a header and a navigation bar, rows of themed episode cards
// (about the markup of webview_load_eval's blocks, with classes), the scripts spread through it,
// a footer.
std::string makePage(const std::string& sheet, int kilobytes, int scripts)
{
    std::string html =
        "<!DOCTYPE html><html><head><title>Бенчмарк</title><style>" + sheet +
        "</style></head><body>\n<script>var total = 0;</script>\n"
        "<div id=\"page\"><div id=\"header\"><a class=\"logo\" href=\"/\"></a><div class=\"search\">"
        "<input type=\"text\"></div></div><div id=\"nav\"><ul>"
        "<li class=\"active\"><a href=\"/\">Главная</a></li><li><a href=\"/new\">Новинки</a></li>"
        "<li><a href=\"/top\">Популярное</a></li><li><a href=\"/genres\">Жанры</a></li>"
        "<li><a href=\"/login\">Войти</a></li></ul></div>\n";
    auto card = [](size_t n) {
        std::string number = std::to_string(n);
        return "<div class=\"col col-4\"><div class=\"episode\" id=\"episode-" + number +
               "\"><span class=\"badge" + (n % 3 == 0 ? " new" : "") + "\">" + number + "</span><h2>Серия " +
               number +
               "</h2><p>Новая серия выходит в пятницу, озвучка и субтитры уже готовы. <b>Смотрите</b> "
               "<a href=\"/show/" +
               number +
               "\">страницу сериала</a>.</p><ul><li>первая</li><li>вторая</li><li>третья</li></ul>"
               "<table><tr><td>1</td><td>2</td></tr></table><div class=\"meta\"><span>HD</span><span>45 мин"
               "</span></div></div></div>";
    };
    size_t target = size_t(kilobytes) * 1024;
    size_t rows = 0;
    int written = 0;
    std::string body;
    while (html.size() - sheet.size() + body.size() < target) {
        body += "<div class=\"theme-" + std::to_string(rows % 10) + " mb-2\"><div class=\"row\">";
        for (size_t column = 0; column < 3; ++column)
            body += card(rows * 3 + column + 1);
        body += "</div></div>\n";
        ++rows;
    }
    // The scripts go between the rows, evenly.
    size_t every = rows / size_t(scripts) + 1;
    size_t row = 0;
    for (size_t at = 0; (at = body.find("</div></div>\n", at)) != std::string::npos;) {
        at += 13;
        if (row++ % every == 0 && written < scripts) {
            std::string script = PageLoad::countingScript(written++);
            body.insert(at, script);
            at += script.size();
        }
    }
    html += body;
    html += "<div id=\"footer\"><p>© Бенчмарк</p><p><a href=\"/about\">О сервисе</a></p></div></div>"
            "</body></html>\n";
    return html;
}

std::string readTotal(int)
{
    return "total";
}

} // namespace

int main(int argc, char** argv)
{
    // As the programs that show pages keep their freed heap.
    Foundation::keepFreedHeap();
    Bench::Arguments arguments(argc, argv);
    int runs = arguments.runs(5);
    int kilobytes = int(arguments.integer("kb", 10, 1, "size of the page's markup in KB"));
    int scripts = int(arguments.integer("scripts", 20, 1, "inline scripts in the page"));
    arguments.check();

    int rules = 0;
    std::string html = makePage(makeSheet(rules), kilobytes, scripts);
    std::vector<double> layoutMs;
    PageLoad::PageHostRun host{.settings = {}, .layout = true, .layoutMs = &layoutMs};
    host.settings.viewport = host.settings.screen = {768, 1024};

    Bench::Comparison comparison =
        PageLoad::compareSides(runs, "webview_load_styled", host, html, 1, readTotal);
    Bench::report({.name = "webview_load_styled",
                   .baselineName = "duktape_gumbo",
                   .unit = "ms",
                   .extras = {{"ours_layout_ms", Bench::median(layoutMs)}, {"rules", rules}}},
                  comparison);
    return 0;
}
