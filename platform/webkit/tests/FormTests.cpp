// Forms in a page: controls laid out and painted as inline boxes, taps working them (radio
// groups, checkboxes, labels, focus and typing), and what a submitted form sends.
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/Layout.h"
#include "platform/webkit/Page.h"

#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace WebKit;
using CoreGraphics::Rect;

namespace {

constexpr const char* FormPageURL = "http://127.0.0.1/dir/report?x=1#top";

// Keeps the submissions and navigations the page asks for.
struct FormPageClient : PageClient {
    std::vector<FormSubmission> submissions;
    std::vector<std::string> navigations;

    void pageRequestsNavigation(Page&, const std::string& url, NavigationType type, bool, bool) override
    {
        navigations.push_back(url + " " + std::to_string(int(type)));
    }
    void pageSubmitsForm(Page&, const FormSubmission& submission) override
    {
        submissions.push_back(submission);
    }
    void pageRequestsFrameLoad(Page&, Element&, const std::string&) override {}
    void pageFetches(Page&, const std::string&, std::function<void(std::optional<std::string>)> done) override
    {
        done(std::nullopt);
    }
};

constexpr const char* ReportForm = R"(<body>
<form method="post" action="sent">
<label id="first"><input id="video" type="radio" name="problem" value="video" checked> Видео</label><br>
<label id="second"><input id="voice" type="radio" name="problem" value="voice"> Звук</label><br>
<label for="agree" id="outside">Согласен</label><input type="checkbox" id="agree" name="agree">
<textarea id="comment" name="comment" rows="4" placeholder="Опишите"></textarea><br>
<input id="name" name="name" value="Аня"><input type="text" disabled name="off" value="x">
<input type="hidden" name="kind" value="tv"><input type="radio" name="problem" form="other">
<input id="send" type="submit" value="Отправить">
</form>
<form action=""><input type="radio" name="problem" id="elsewhere" checked><button id="go" name="b" value="1">Искать</button></form>
</body>)";

class FormPageTest : public ::testing::Test {
protected:
    // The page builds its document in slices of the loop's turns; the tests start on the whole.
    FormPageTest()
    {
        page.load(ReportForm, FormPageURL);
        Foundation::RunLoop::main().runUntil([&] { return !page.isLoading(); }, std::chrono::seconds(30));
    }

    Element& byId(const char* id)
    {
        Element* element = page.document().elementById(id);
        EXPECT_NE(element, nullptr) << id;
        return *element;
    }
    bool checked(const char* id) { return byId(id).hasAttribute("checked"); }

    // The element under the middle of `text`'s run inside `id`, as a finger would hit it.
    Element* hitOnTextOf(const char* id)
    {
        auto rect = page.layout().frameOf(byId(id));
        EXPECT_TRUE(rect) << id;
        return rect ? page.layout().elementAt({rect->maxX() - 4, rect->midY()}) : nullptr;
    }

    Testing::ManualClock clock;
    FormPageClient client;
    Page page{client, PageSettings{}};
};

// Pixels of the page painted at 320 points wide.
std::optional<CoreGraphics::Image> paintForms(Page& page)
{
    auto context = CoreGraphics::Context::create({320, 480});
    context->setFillColor({1, 1, 1, 1});
    context->fillRect({0, 0, 320, 480});
    page.layout().paint(*context);
    return CoreGraphics::Image::fromPNGData(*context->pngData());
}

} // namespace

TEST_F(FormPageTest, ControlsAreInlineBoxesSizedByTheirAttributesAndShowTheirState)
{
    const Layout& layout = page.layout();
    auto video = layout.frameOf(byId("video"));
    auto voice = layout.frameOf(byId("voice"));
    auto comment = layout.frameOf(byId("comment"));
    auto name = layout.frameOf(byId("name"));
    auto send = layout.frameOf(byId("send"));
    ASSERT_TRUE(video && voice && comment && name && send);
    EXPECT_EQ(video->size, voice->size);
    EXPECT_GT(voice->minY(), video->maxY()) << "the <br> puts the second radio on a line of its own";
    auto labelText = layout.frameOf(byId("second"));
    ASSERT_TRUE(labelText);
    EXPECT_GT(labelText->width(), voice->width() + 20) << "the label holds the radio and its text";
    EXPECT_GT(comment->height(), 4 * 14) << "four rows of text";
    EXPECT_LT(comment->width(), 320);
    EXPECT_GT(send->width(), 60) << "the button fits its label";
    EXPECT_LT(send->height(), comment->height());
    EXPECT_EQ(layout.frameOf(*page.document().elementsByTagName("input")[5]), std::nullopt)
        << "a hidden input takes no room";

    // The checked radio is filled in its middle, the other is white there; the empty textarea
    // shows its placeholder in grey inside a framed white box; the button has its face.
    auto image = paintForms(page);
    ASSERT_TRUE(image);
    auto at = [&](CoreGraphics::Point point) { return image->pixel(int(point.x), int(point.y)); };
    EXPECT_LT(at(video->center()).red, 100);
    EXPECT_GT(at(voice->center()).red, 240);
    EXPECT_LT(at({comment->minX(), comment->midY()}).red, 230) << "the textarea's frame";
    int grey = 0, black = 0;
    for (int y = int(comment->minY()) + 2; y < int(comment->minY()) + 22; ++y)
        for (int x = int(comment->minX()) + 2; x < int(comment->maxX()) - 2; ++x) {
            auto pixel = image->pixel(x, y);
            grey += pixel.red > 100 && pixel.red < 200;
            black += pixel.red < 60;
        }
    EXPECT_GT(grey, 20) << "the placeholder";
    EXPECT_EQ(black, 0) << "no value yet";
    auto face = at({send->minX() + 3, send->midY()});
    EXPECT_TRUE(face.red > 200 && face.red < 250) << int(face.red);

    page.evaluate("document.getElementById('comment').style.width = '300px';"
                  "document.getElementById('comment').setAttribute('rows', '2')");
    auto wider = page.layout().frameOf(byId("comment"));
    ASSERT_TRUE(wider);
    EXPECT_EQ(wider->width(), 300);
    EXPECT_LT(wider->height(), comment->height());
}

TEST_F(FormPageTest, TapsCheckRadiosInTheirGroupToggleCheckboxesAndActThroughLabels)
{
    EXPECT_EQ(hitOnTextOf("second"), &byId("second")) << "a tap on a label's text hits the label";
    page.tap(*hitOnTextOf("second"));
    EXPECT_TRUE(checked("voice"));
    EXPECT_FALSE(checked("video"));
    EXPECT_TRUE(checked("elsewhere")) << "a radio of another form is of another group";

    page.tap(byId("video"));
    EXPECT_TRUE(checked("video"));
    EXPECT_FALSE(checked("voice"));
    page.tap(byId("video"));
    EXPECT_TRUE(checked("video")) << "a second tap leaves a radio checked";

    page.tap(byId("outside"));
    EXPECT_TRUE(checked("agree")) << "a label's `for` names its control";
    page.tap(byId("agree"));
    EXPECT_FALSE(checked("agree"));

    // A listener that prevents the click keeps the control as it was.
    page.evaluate("document.getElementById('voice').addEventListener('click', function (e) {"
                  " e.preventDefault(); })");
    page.tap(byId("voice"));
    EXPECT_FALSE(checked("voice"));
    EXPECT_TRUE(client.submissions.empty());
}

TEST_F(FormPageTest, TypedTextGoesIntoTheFocusedFieldOnly)
{
    page.insertText("ничего");
    EXPECT_EQ(page.focusedElement(), nullptr);

    page.tap(byId("comment"));
    ASSERT_EQ(page.focusedElement(), &byId("comment"));
    for (const char* key : {"Н", "е", "т", " ", "з", "в", "у", "к", "а", "!", "\n", "ё"})
        page.insertText(key);
    page.deleteBackward();
    EXPECT_EQ(byId("comment").textContent(), "Нет звука!\n") << "the delete key takes one whole character";
    EXPECT_EQ(page.evaluate("document.getElementById('comment').value").value, "Нет звука!\n")
        << "a textarea's value is its text, as typed";

    page.tap(byId("name"));
    page.insertText("\n");
    page.insertText(" Б");
    EXPECT_EQ(page.evaluate("document.getElementById('name').value").value, "Аня Б")
        << "a one-line input takes no line break";
    EXPECT_EQ(byId("comment").textContent(), "Нет звука!\n");

    page.tap(byId("voice"));
    EXPECT_EQ(page.focusedElement(), nullptr) << "a tap elsewhere takes the focus away";
    page.insertText("x");
    EXPECT_EQ(byId("name").attribute("value"), "Аня Б");
}

TEST_F(FormPageTest, SubmittingSendsTheSuccessfulControlsInDocumentOrder)
{
    page.tap(byId("voice"));
    page.tap(byId("agree"));
    page.tap(byId("comment"));
    page.insertText("Нет звука & a=b+c\n100%");
    page.tap(byId("send"));
    ASSERT_EQ(client.submissions.size(), 1u);
    const FormSubmission& post = client.submissions.back();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.url, "http://127.0.0.1/dir/sent");
    EXPECT_EQ(post.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(post.body, "problem=voice&agree=on&comment=%D0%9D%D0%B5%D1%82+%D0%B7%D0%B2%D1%83%D0%BA%D0%B0"
                         "+%26+a%3Db%2Bc%0D%0A100%25&name=%D0%90%D0%BD%D1%8F&kind=tv");

    // A GET form with an empty action goes to the document's address with the fields as its
    // query; the button that submitted it is sent when it has a name.
    page.tap(byId("go"));
    ASSERT_EQ(client.submissions.size(), 2u);
    EXPECT_EQ(client.submissions.back().method, "GET");
    EXPECT_EQ(client.submissions.back().url, "http://127.0.0.1/dir/report?problem=on&b=1");
    EXPECT_TRUE(client.submissions.back().body.empty());
    EXPECT_TRUE(client.navigations.empty());
}

// Script submits a form as a submit button without a name would: the form's fields go, no
// submit event fires; only a form has the method.
TEST_F(FormPageTest, ScriptSubmitsAFormWithoutItsSubmitEvent)
{
    auto outcome = page.evaluate("var events = 0; var form = document.getElementsByTagName('form')[0];"
                                 "form.addEventListener('submit', function () { events++; });"
                                 "form.submit(); var wrong = 'none';"
                                 "try { document.body.submit(); } catch (e) { wrong = e.name; }"
                                 "events + ' ' + wrong");
    EXPECT_EQ(outcome.value, "0 TypeError") << outcome.error;
    ASSERT_EQ(client.submissions.size(), 1u);
    EXPECT_EQ(client.submissions.back().method, "POST");
    EXPECT_EQ(client.submissions.back().url, "http://127.0.0.1/dir/sent");
    EXPECT_EQ(client.submissions.back().body, "problem=video&comment=&name=%D0%90%D0%BD%D1%8F&kind=tv");
}

// A select is one closed control showing its selected option, as wide as its widest option with
// room for its arrow; its options take no room of their own. A script choosing another option
// shows that one, and a form sends the selected option's value.
TEST(FormSelect, ASelectIsOneClosedControlShowingItsSelectedOption)
{
    Testing::ManualClock clock;
    FormPageClient client;
    Page page{client, PageSettings{}};
    page.load("<body style='margin:0'><form action=sent><select id=genre name=genre><option id=drama>Drama "
              "One<option value=crime selected>Crime Two<option>Comedy Three</select>"
              "<input id=send type=submit value=Go></form></body>",
              FormPageURL);
    Foundation::RunLoop::main().runUntil([&] { return !page.isLoading(); }, std::chrono::seconds(30));
    Element& select = *page.document().elementById("genre");
    auto box = page.layout().frameOf(select);
    ASSERT_TRUE(box);
    EXPECT_EQ(page.layout().frameOf(*page.document().elementById("drama")), std::nullopt)
        << "no room of its own";
    EXPECT_GT(box->width(), 100) << "its widest option and its arrow";
    EXPECT_LT(box->height(), 30) << "one line";

    // What it shows: its frame, the text of one option at its left, the arrow at its right.
    auto darkColumns = [&] {
        auto image = paintForms(page);
        std::vector<bool> dark;
        for (int x = int(box->minX()) + 2; x < int(box->maxX()) - 2; ++x) {
            bool any = false;
            for (int y = int(box->minY()) + 3; y < int(box->maxY()) - 3; ++y)
                any = any || image->pixel(x, y).red < 100;
            dark.push_back(any);
        }
        return dark;
    };
    auto crime = darkColumns();
    EXPECT_TRUE(crime.back() || crime[crime.size() - 6]) << "the arrow";
    page.evaluate("document.getElementById('genre').selectedIndex = 2");
    auto comedy = darkColumns();
    EXPECT_NE(crime, comedy) << "another option's text";
    page.evaluate("document.getElementById('genre').selectedIndex = 1");
    EXPECT_EQ(darkColumns(), crime);

    page.tap(*page.document().elementById("send"));
    ASSERT_EQ(client.submissions.size(), 1u);
    EXPECT_EQ(client.submissions.back().url, "http://127.0.0.1/dir/sent?genre=crime");
}
