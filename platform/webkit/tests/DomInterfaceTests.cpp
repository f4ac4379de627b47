// The DOM interfaces creatives and their libraries use beyond walking the tree: copies, live
// views of attributes, selectors, positions, namespaces, focus, the element at a point, ranges,
// parsed documents and the on… handler properties. Expected values are what headless Chromium
// answers on the same expressions, except where the phone's web view differs (touch handlers)
// or the page host refuses on purpose (a document type declaration in XML).
#include "platform/foundation/RunLoop.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/PageTurn.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "testing/TestPageClient.h"

#include <gtest/gtest.h>

#include <map>

using namespace WebKit;

namespace {

constexpr const char* DomPageURL = "http://127.0.0.1:8080/ads/page.html";

struct DomClient : TestPageClient {
    std::vector<std::string> fetched;
    void pageFetches(Page& page, const std::string& url,
                     std::function<void(std::optional<std::string>)> done) override
    {
        fetched.push_back(url);
        TestPageClient::pageFetches(page, url, std::move(done));
    }
};

PageSettings domSettings()
{
    PageSettings settings;
    // No row runs into the time limit: a busy machine's first layout must not stop the page.
    settings.limits.script.seconds = 30;
    settings.limits.script.memoryBytes = 32u << 20;
    return settings;
}

constexpr const char* Markup = R"html(<!DOCTYPE html><html><head><title>Probe</title>
<style>body { margin: 0 } #a { height: 100px } #cover { position: absolute; left: 0; top: 0; width: 50px; height: 50px }</style>
</head><body>
<div id="a" class="one two" data-campaign-id="7" data-x="y" title="t"><p id="p1">Hello <b>bold</b> world</p><input name="q" id="q"><span name="q"></span></div>
<div id="cover"></div>
</body></html>)html";

class DomInterfaceTest : public ::testing::Test {
protected:
    DomInterfaceTest()
    {
        page.load(Markup, DomPageURL);
        Foundation::RunLoop::main().runUntil([&] { return !page.isLoading(); }, std::chrono::seconds(10));
        Testing::ManualClock::runMainPending();
        run("var a = document.getElementById('a'), p = document.getElementById('p1'), b = "
            "p.querySelector('b'),"
            "q = document.getElementById('q');");
    }

    std::string run(const std::string& source)
    {
        auto outcome = page.evaluate(source);
        EXPECT_TRUE(outcome.ok) << source << ": " << outcome.error;
        return outcome.value;
    }

    // Each expression's value, in order: one script state carried through the table.
    void expectAll(const std::vector<std::pair<std::string, std::string>>& cases)
    {
        for (const auto& [expression, value] : cases)
            EXPECT_EQ(run("(function () { try { return String(" + expression +
                          "); } catch (e) { return 'throws ' + e.name; } })()"),
                      value)
                << expression;
    }

    Testing::ManualClock clock;
    DomClient client;
    Page page{client, domSettings()};
};

} // namespace

TEST_F(DomInterfaceTest, ClonesCopyWhatTheMarkupSaysButNotWhatScriptHungOnTheNode)
{
    run("a.addEventListener('click', function () { window.clicked = (window.clicked || 0) + 1; });"
        "a.expando = 'mine'; a.style.color = 'red';");
    expectAll({
        {"(function () { var c = a.cloneNode(true); return [c.id, c.childNodes.length, "
         "c.firstChild.textContent, "
         "c.parentNode, c.expando, c.style.color, c.getAttribute('data-x')].join('|'); })()",
         "a|3|Hello bold world|||red|y"},
        {"a.cloneNode(false).childNodes.length + '|' + a.cloneNode().className", "0|one two"},
        // The copy's listeners: none (a's own still runs), and changing it leaves a alone.
        {"(function () { var c = a.cloneNode(true); c.click(); c.setAttribute('title', 'changed');"
         "  c.firstChild.firstChild.data = 'Bye'; a.click();"
         "  return window.clicked + '|' + a.title + '|' + p.firstChild.data; })()",
         "1|t|Hello "},
        {"b.firstChild.cloneNode().data + '|' + document.createComment('c').cloneNode().nodeType", "bold|8"},
        {"(function () { var f = document.createDocumentFragment(); f.appendChild(p.cloneNode(true));"
         "  var c = f.cloneNode(true); return c.nodeType + '|' + c.firstChild.id; })()",
         "11|p1"},
        {"document.cloneNode(true)", "throws NotSupportedError"},
    });
}

TEST_F(DomInterfaceTest, ClassListAndDatasetAreLiveViewsOfTheAttributes)
{
    expectAll({
        {"a.classList.length + '|' + a.classList[1] + '|' + a.classList.item(0) + '|' + "
         "a.classList.contains('two')",
         "2|two|one|true"},
        {"a.classList === a.classList", "true"},
        {"(a.classList.add('three', 'one'), a.className)", "one two three"},
        {"(a.classList.remove('one'), a.classList.toggle('two'), a.className)", "three"},
        {"a.classList.toggle('x', false) + '|' + a.classList.toggle('x', true) + '|' + a.className",
         "false|true|three x"},
        {"(a.setAttribute('class', 'late'), a.classList.length + a.classList[0])", "1late"},
        {"a.classList.replace('late', 'early') + '|' + a.classList.value", "true|early"},
        {"(function () { var d = document.createElement('div'); d.classList.remove('z');"
         "  return d.hasAttribute('class'); })()",
         "false"},
        {"(function () { var d = document.createElement('div'); d.className = '  a  b a ';"
         "  d.classList.add('c'); return d.className; })()",
         "a b c"},
        {"a.classList.add('')", "throws SyntaxError"},
        {"a.classList.add('a b')", "throws InvalidCharacterError"},
        {"a.dataset.campaignId + '|' + a.dataset.x + '|' + a.dataset.nothing", "7|y|undefined"},
        {"(a.dataset.newKey = 5, a.getAttribute('data-new-key'))", "5"},
        {"Object.keys(a.dataset).join(',')", "campaignId,x,newKey"},
        {"(delete a.dataset.x, a.hasAttribute('data-x'))", "false"},
        {"'campaignId' in a.dataset", "true"},
        {"(a.setAttribute('data-late-one', 'l'), a.dataset.lateOne)", "l"},
        {"(function () { a.dataset['a-b'] = 1; })()", "throws SyntaxError"},
        {"a.dataset.hasOwnProperty === Object.prototype.hasOwnProperty", "true"},
    });
}

TEST_F(DomInterfaceTest, AttributesListsEachAttributeByIndexAndByName)
{
    expectAll({
        {"a.attributes.length + '|' + a.attributes[0].name + '=' + a.attributes[0].value", "5|id=a"},
        {"a.attributes.getNamedItem('title').value + '|' + a.attributes.title.value", "t|t"},
        {"a.attributes.item(0).nodeType + '|' + a.attributes[99] + '|' + a.attributes.getNamedItem('none')",
         "2|undefined|null"},
        {"a.attributes[0].ownerElement === a", "true"},
        // An Attr reads and writes its element's attribute.
        {"(function () { var t = a.attributes.title; a.title = 'new'; var read = t.value;"
         "  t.value = 'set'; return read + '|' + a.getAttribute('title'); })()",
         "new|set"},
        {"(a.attributes.removeNamedItem('title'), a.hasAttribute('title') + '|' + a.attributes.length)",
         "false|4"},
        {"a.attributes.removeNamedItem('title')", "throws NotFoundError"},
    });
}

TEST_F(DomInterfaceTest, SelectorsPositionsAndNamesAnswerAsTheDomDoes)
{
    expectAll({
        {"a.matches('div.two') + '|' + a.webkitMatchesSelector('#a') + '|' + p.matches('div > p') + '|' + "
         "a.matches('span')",
         "true|true|true|false"},
        {"a.matches('!!')", "throws SyntaxError"},
        {"b.closest('div').id + '|' + b.closest('b').nodeName + '|' + b.closest('ul')", "a|B|null"},
        // Following, contained by, preceding, contains; nothing for the node itself.
        {"[a.compareDocumentPosition(p), p.compareDocumentPosition(a), p.compareDocumentPosition(b),"
         " b.compareDocumentPosition(p), q.compareDocumentPosition(p), p.compareDocumentPosition(q),"
         " p.compareDocumentPosition(p)].join(',')",
         "20,10,20,10,2,4,0"},
        {"(function () { var loose = document.createElement('div'), n = p.compareDocumentPosition(loose);"
         "  return (n & 1) + '|' + (n & 32) + '|' + (n === p.compareDocumentPosition(loose)) + '|' +"
         "  ((n & 6) !== 0 && (n & 6) !== 6); })()",
         "1|32|true|true"},
        {"Node.prototype.compareDocumentPosition ? 'native' : 'none'", "native"},
        {"document.getElementsByName('q').length", "2"},
        {"b.getRootNode() === document", "true"},
        {"[p.firstElementChild.nodeName, a.lastElementChild.nodeName, q.previousElementSibling.id,"
         " p.nextElementSibling.id, a.childElementCount, b.nextElementSibling].join('|')",
         "B|SPAN|p1|q|3|"},
        {"(q.remove(), q.parentNode + '|' + a.childElementCount)", "null|2"},
    });
}

TEST_F(DomInterfaceTest, NamespacedElementsKeepTheirNamespaceAndTheirNames)
{
    expectAll({
        {"(function () { var s = document.createElementNS('http://www.w3.org/2000/svg', 'linearGradient');"
         "  window.s = s; return [s.namespaceURI, s.tagName, s.nodeName, s.localName].join('|'); })()",
         "http://www.w3.org/2000/svg|linearGradient|linearGradient|linearGradient"},
        {"(s.setAttribute('viewBox', '0 0 1 1'), s.getAttribute('viewbox') + '|' + s.getAttribute('viewBox') "
         "+ "
         "'|' + s.attributes[0].name)",
         "null|0 0 1 1|viewBox"},
        {"(a.appendChild(s), a.getElementsByTagName('linearGradient').length + '|' + "
         "a.getElementsByTagName('lineargradient').length)",
         "1|0"},
        {"(s.setAttributeNS('http://www.w3.org/1999/xlink', 'xlink:href', '#g'), s.setAttributeNS(null, 'x', "
         "1),"
         " [s.getAttributeNS('http://www.w3.org/1999/xlink', 'href'), s.getAttribute('xlink:href'),"
         "  s.hasAttributeNS(null, 'x'), (s.removeAttributeNS(null, 'x'), s.hasAttribute('x'))].join('|'))",
         "#g|#g|true|false"},
        {"document.createElement('div').namespaceURI", "http://www.w3.org/1999/xhtml"},
        {"document.createElementNS(null, 'x').namespaceURI", "null"},
        {"document.createElementNS('http://www.w3.org/1999/xhtml', 'DIV').tagName", "DIV"},
        {"document.createElementNS(null, 'p:x')", "throws NamespaceError"},
        {"document.createElementNS('urn:x', 'a b')", "throws InvalidCharacterError"},
    });
}

TEST_F(DomInterfaceTest, FocusMovesTheActiveElementAndTellsTheElementsAsBrowsersDo)
{
    run("var log = []; ['focus', 'blur', 'focusin', 'focusout'].forEach(function (type) {"
        "  q.addEventListener(type, function (e) { log.push(type + ':' + e.bubbles); });"
        "  document.addEventListener(type, function (e) { if (e.eventPhase === 3) log.push('doc ' + type); "
        "});"
        "});");
    expectAll({
        {"document.activeElement.tagName", "BODY"},
        {"(q.focus(), q.focus(), document.activeElement === q)", "true"},
        {"(q.blur(), log.join(',') + '|' + document.activeElement.tagName)",
         "focus:false,focusin:true,doc focusin,blur:false,focusout:true,doc focusout|BODY"},
        // Only what can take the focus takes it.
        {"(p.focus(), document.activeElement.tagName)", "BODY"},
        {"(p.setAttribute('tabindex', '0'), p.focus(), document.activeElement === p)", "true"},
        {"(function () { var d = document.createElement('input'); d.focus(); "
         "  return document.activeElement === p; })()",
         "true"},
    });
    // A tap on the field gives it the focus (typed text goes there); a tap elsewhere takes it.
    run("p.blur(); log = [];");
    page.tap(*page.document().elementById("q"));
    EXPECT_EQ(page.focusedElement(), page.document().elementById("q"));
    page.insertText("hi");
    page.tap(*page.document().elementById("cover"));
    EXPECT_EQ(page.focusedElement(), nullptr);
    EXPECT_EQ(run("q.value + '|' + log.join(',') + '|' + document.activeElement.tagName"),
              "hi|focus:false,focusin:true,doc focusin,blur:false,focusout:true,doc focusout|BODY");
}

TEST_F(DomInterfaceTest, TheViewAnswersWhereElementsAreAndWhatIsPaintedAtAPoint)
{
    expectAll({
        {"(a.style.border = '3px solid red', [document.documentElement.scrollTop, a.getClientRects().length,"
         "  document.createElement('div').getClientRects().length, a.clientTop, a.clientLeft, "
         "window.pageYOffset,"
         "  window.scrollX, a.scrollHeight].join('|'))",
         "0|1|0|3|3|0|0|100"},
        {"document.elementFromPoint(10, 10).id", "cover"},
        {"document.elementFromPoint(100, 60).id + '|' + document.elementFromPoint(300, 90).id", "q|a"},
        {"document.elementFromPoint(10, 120).nodeName", "HTML"},
        {"document.elementFromPoint(-1, 5) + '|' + document.elementFromPoint(5, 100000)", "null|null"},
        {"document.implementation.createHTMLDocument('').elementFromPoint(10, 10)", "null"},
    });
}

TEST_F(DomInterfaceTest, RangesSelectMeasureReadAndParseInTheirContext)
{
    expectAll({
        {"(function () { var r = document.createRange(); r.selectNodeContents(p); window.r = r;"
         "  return [r.startOffset, r.endOffset, r.collapsed, r.toString(), r.commonAncestorContainer === "
         "p].join('|');"
         "})()",
         "0|3|false|Hello bold world|true"},
        {"(function () { var r2 = document.createRange(); r2.setStart(p.firstChild, 2); "
         "r2.setEnd(p.lastChild, 3);"
         "  return r2.toString(); })()",
         "llo bold wo"},
        // Where the contents show: within the paragraph's box, on its line.
        {"(function () { var box = r.getBoundingClientRect(), whole = p.getBoundingClientRect();"
         "  return (box.left >= whole.left && box.right <= whole.right && box.width > 0) + '|' +"
         "  (box.top === whole.top && box.height > 0) + '|' + (r.getClientRects().length > 0); })()",
         "true|true|true"},
        {"(function () { var c = r.cloneRange(); c.collapse(true); return c.collapsed + '|' + r.collapsed; "
         "})()",
         "true|false"},
        {"(function () { var r3 = document.createRange(); r3.selectNode(b);"
         "  return (r3.startContainer === p) + '|' + r3.startOffset + '|' + r3.endOffset; })()",
         "true|1|2"},
        {"document.createRange().setStart(p, 9)", "throws IndexSizeError"},
        // Setting the start past the end takes the end along.
        {"(function () { var r4 = document.createRange(); r4.selectNodeContents(p); r4.setStart(q, 0);"
         "  return r4.collapsed + '|' + (r4.endContainer === q); })()",
         "true|true"},
        {"(function () { var r5 = document.createRange(); r5.setStart(p.firstChild, 3);"
         "  r5.insertNode(document.createElement('hr')); return p.innerHTML; })()",
         "Hel<hr>lo <b>bold</b> world"},
        {"new Range().startContainer === document", "true"},
    });
    // A contextual fragment's script runs once it is put in (innerHTML's never do).
    run("var f = r.createContextualFragment('<i>x</i><script>window.ran = (window.ran || 0) + 1;</script>');"
        "var plain = document.createElement('div'); plain.innerHTML = '<script>window.ran = 100;</script>';"
        "document.body.appendChild(plain);");
    EXPECT_EQ(run("String(window.ran) + '|' + f.childNodes.length"), "undefined|2");
    run("document.body.appendChild(f);");
    EXPECT_EQ(run("window.ran"), "1");
}

TEST_F(DomInterfaceTest, DomParserMakesDocumentsThatRunNothingAndReadsXmlWithoutDeclarations)
{
    expectAll({
        {"(function () { var x = new DOMParser().parseFromString('<root a=\"1\"><Item>t</Item></root>', "
         "'text/xml'); return [x.documentElement.nodeName, x.getElementsByTagName('Item').length,"
         "  x.getElementsByTagName('item').length, x.documentElement.namespaceURI,"
         "  x.documentElement.getAttribute('a'), x.createElement('Tag').nodeName].join('|'); })()",
         "root|1|0||1|Tag"},
        {"(function () { var x = new DOMParser().parseFromString("
         "'<f:feed xmlns:f=\"urn:feed\" xmlns=\"urn:d\"><entry/><f:x/></f:feed>', 'application/xml');"
         "  var e = x.documentElement; return [e.namespaceURI, e.localName, e.prefix, "
         "e.firstChild.namespaceURI,"
         "  e.lastChild.namespaceURI].join('|'); })()",
         "urn:feed|feed|f|urn:d|urn:feed"},
        {"new DOMParser().parseFromString('<root><a></root>', "
         "'text/xml').getElementsByTagName('parsererror').length",
         "1"},
        // A document type declaration is refused, so no entity is expanded.
        {"(function () { var x = new DOMParser().parseFromString("
         "'<!DOCTYPE r [<!ENTITY e \"boom\">]><r>&e;</r>', 'text/xml');"
         "  return x.documentElement.nodeName + '|' + (x.documentElement.textContent.indexOf('boom') < 0); "
         "})()",
         "parsererror|true"},
        {"(function () { var h = new DOMParser().parseFromString("
         "'<title>T</title><p>hi<img src=\"x.png\" onerror=\"window.bad = 1\"></p><script>window.bad = "
         "2</script>',"
         "  'text/html'); return [h.body.firstChild.outerHTML, h.title, h === document, window.bad,"
         "  h.defaultView, h.activeElement.nodeName].join('|'); })()",
         "<p>hi<img src=\"x.png\" onerror=\"window.bad = 1\"></p>|T|false|||BODY"},
        {"new DOMParser().parseFromString('x', 'text/plain')", "throws TypeError"},
        // jQuery parses markup in such a document; what it moves into the page is the page's.
        {"(function () { var d = document.implementation.createHTMLDocument('t');"
         "  var n = d.createElement('div'); n.innerHTML = '<em>x</em>'; d.body.appendChild(n);"
         "  var before = (n.ownerDocument === d) + '|' + d.title;"
         "  document.body.appendChild(n); n.firstChild.setAttribute('id', 'moved');"
         "  return before + '|' + (n.firstChild.ownerDocument === document) + '|' +"
         "  (document.getElementById('moved') === n.firstChild); })()",
         "true|t|true|true"},
    });
    EXPECT_TRUE(client.fetched.empty());
}

TEST_F(DomInterfaceTest, HandlerPropertiesAreTheTargetsHandlers)
{
    expectAll({
        {"typeof window.onload + '|' + window.onload + '|' + ('onload' in window) + '|' + ('onclick' in "
         "document.body) + '|' + ('onreadystatechange' in document)",
         "object|null|true|true|true"},
        // The phone's web view has touch events, and says so.
        {"('ontouchstart' in window) + '|' + ('onorientationchange' in window) + '|' + ('onfocusin' in "
         "window)",
         "true|true|false"},
        {"(function () { var e = document.createElement('a'); e.setAttribute('onclick', 'return 1');"
         "  return typeof e.onclick + '|' + e.onclick.length; })()",
         "function|1"},
        {"(function () { var e = document.createElement('a'); e.onclick = function () {}; e.onclick = 'x';"
         "  return e.onclick; })()",
         "null"},
    });
    // A handler set as a property runs after the listeners; one set on an element whose script
    // object nothing else holds stays with it.
    run("var order = []; a.addEventListener('click', function () { order.push('listener'); });"
        "a.onclick = function (e) { order.push('handler ' + (this === a) + ' ' + e.type); };"
        "(function () { var late = document.createElement('span'); late.id = 'late';"
        "  late.onclick = function () { order.push('late'); }; a.appendChild(late); a.removeChild(late);"
        "  window.holder = document.createElement('div'); holder.appendChild(late); })();");
    run("a.click(); holder.firstChild.click();");
    EXPECT_EQ(run("order.join(',')"), "listener,handler true click,late");
}

TEST_F(DomInterfaceTest, FormControlsReadAndSetTheirStateAsProperties)
{
    run("a.innerHTML = '<form><input type=radio name=r id=r1 checked><input type=radio name=r id=r2>"
        "<input id=t type=TEXT><input id=n><input id=c type=checkbox><select id=s><option value=1>a</option>"
        "<option value=2>b</option></select><select id=m multiple><option>x</option></select><button id=b>"
        "</button><textarea id=ta></textarea></form>';"
        "function $(id) { return document.getElementById(id); }");
    expectAll({
        {"[$('r1').checked, $('r2').checked, ($('r2').checked = true, $('r1').checked), $('c').checked,"
         " ($('c').checked = true, $('c').checked)].join('|')",
         "true|false|false|false|true"},
        {"[$('t').type, $('n').type, $('s').type, $('m').type, $('b').type, $('ta').type].join('|')",
         "text|text|select-one|select-multiple|submit|textarea"},
        {"[$('s').selectedIndex, $('m').selectedIndex, $('s').options.length,"
         " ($('s').selectedIndex = 1, $('s').options[1].selected), $('s').options[0].selected].join('|')",
         "0|-1|2|true|false"},
        {"[$('t').disabled, ($('t').disabled = true, $('t').hasAttribute('disabled')), "
         "$('t').readOnly].join('|')",
         "false|true|false"},
        {"[$('s').value, ($('s').value = '1', $('s').selectedIndex), $('m').options[0].value,"
         " ($('ta').value = 'typed', $('ta').textContent), ($('t').value = 'v', "
         "$('t').getAttribute('value'))].join('|')",
         "2|0|x|typed|v"},
    });
}

// A window.onload set as a property runs at the load event, as the body's attribute does.
TEST(DomHandlerLoadTest, WindowOnloadSetByScriptRunsAtTheLoad)
{
    Testing::ManualClock clock;
    DomClient client;
    Page page{client, domSettings()};
    page.load("<html><head><script>window.onload = function (e) { document.title = 'loaded ' + e.type; };"
              "</script></head><body></body></html>",
              DomPageURL);
    Foundation::RunLoop::main().runUntil([&] { return !page.isLoading(); }, std::chrono::seconds(10));
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(page.evaluate("document.title").value, "loaded load");
}

// Copies and parsed documents count against the page's memory as its own DOM does: a page that
// clones its tree without end, or parses without end, is stopped at its budget; documents script
// let go of are given back.
TEST(DomBoundsTest, ClonesAndParsedDocumentsStayWithinThePagesMemory)
{
    Testing::ManualClock clock;
    Testing::LogCapture log;
    for (const char* growth :
         {"keep.push(tree.cloneNode(true))",
          "keep.push(new DOMParser().parseFromString(markup, 'text/html'))",
          "keep.push(new DOMParser().parseFromString('<r>' + markup + '</r>', 'text/xml'))"}) {
        DomClient client;
        PageSettings limits = domSettings();
        limits.limits.script.seconds = 300; // the budget runs out first, however busy the machine
        Page page(client, limits);
        page.load("<body></body>", DomPageURL);
        auto outcome = page.evaluate(
            std::string("var markup = new Array(201).join('<p>' + new Array(101).join('x') + '</p>');"
                        "var tree = document.createElement('div'); tree.innerHTML = markup;"
                        "var keep = []; for (;;) { ") +
            growth + "; }");
        EXPECT_TRUE(outcome.outOfMemory) << growth << ": " << outcome.error;
        EXPECT_TRUE(page.scriptsStopped()) << growth;
        EXPECT_LE(page.memoryBytes(), size_t(40u << 20)) << growth;
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([] { return !WebKit::PageTurn::isSpent(); }));
    }

    DomClient client;
    PageSettings patient = domSettings();
    patient.limits.script.seconds = 300; // a busy machine's sanitizer build takes its time
    Page page(client, patient);
    page.load("<body></body>", DomPageURL);
    size_t before = page.memoryBytes();
    auto outcome = page.evaluate("for (var i = 0; i < 5000; ++i) {"
                                 "  var d = document.implementation.createHTMLDocument('t');"
                                 "  d.body.innerHTML = '<p>' + i + '</p>'; }"
                                 "d.body.textContent");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.value, "4999");
    EXPECT_LT(page.memoryBytes(), before + (2u << 20));
}
