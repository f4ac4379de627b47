#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/KeyboardWindow.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/PickerView.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/Window.h"
#include "testing/ManualClock.h"

#include "TouchSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Point;
using CoreGraphics::Rect;

namespace {

std::string describeRange(Foundation::Range range, const std::string& text)
{
    return "(" + std::to_string(range.location) + "," + std::to_string(range.length) + ") \"" + text + "\"";
}

// A field's delegate that writes down what it is asked and told, refusing digits and, when
// told to, the beginning, the end, the return key or the clearing.
struct FieldDelegate : Foundation::Object, TextFieldDelegate {
    std::vector<std::string>& journal;
    bool beginAllowed = true;
    bool endAllowed = true;
    bool clearAllowed = true;
    bool returnAllowed = true;
    explicit FieldDelegate(std::vector<std::string>& journal) : journal(journal) {}

    bool textFieldShouldBeginEditing(TextField&) override
    {
        journal.push_back("should begin");
        return beginAllowed;
    }
    void textFieldDidBeginEditing(TextField&) override { journal.push_back("did begin"); }
    bool textFieldShouldEndEditing(TextField&) override
    {
        journal.push_back("should end");
        return endAllowed;
    }
    void textFieldDidEndEditing(TextField&) override { journal.push_back("did end"); }
    bool textFieldShouldChangeCharactersInRange(TextField&, Foundation::Range range,
                                                const std::string& text) override
    {
        journal.push_back("change " + describeRange(range, text));
        return text.find_first_of("0123456789") == std::string::npos;
    }
    bool textFieldShouldClear(TextField&) override
    {
        journal.push_back("should clear");
        return clearAllowed;
    }
    bool textFieldShouldReturn(TextField&) override
    {
        journal.push_back("should return");
        return returnAllowed;
    }
};

struct ViewDelegate : Foundation::Object, TextViewDelegate {
    std::vector<std::string>& journal;
    explicit ViewDelegate(std::vector<std::string>& journal) : journal(journal) {}

    bool textViewShouldChangeTextInRange(TextView&, Foundation::Range range, const std::string& text) override
    {
        journal.push_back("change " + describeRange(range, text));
        return text != "!";
    }
    void textViewDidChange(TextView& view) override { journal.push_back("did change to " + view.text()); }
};

// Every notification a text input or the keyboard posts, by name, into the journal.
struct NotificationJournal {
    std::vector<Foundation::NotificationCenter::Observer> observers;
    explicit NotificationJournal(std::vector<std::string>& journal)
    {
        for (const char* name :
             {TextFieldTextDidBeginEditingNotification, TextFieldTextDidChangeNotification,
              TextFieldTextDidEndEditingNotification, TextViewTextDidBeginEditingNotification,
              TextViewTextDidChangeNotification, TextViewTextDidEndEditingNotification,
              KeyboardWillShowNotification, KeyboardWillHideNotification})
            observers.push_back(Foundation::NotificationCenter::defaultCenter().addObserver(
                name, {},
                [&journal](const Foundation::Notification& note) { journal.push_back(note.name); }));
    }
};

// A screen-sized window for the inputs, and a journal of what their delegates and the
// notifications say.
class TextInput : public ::testing::Test {
protected:
    std::shared_ptr<TextField> addField(const Rect& frame)
    {
        auto field = std::make_shared<TextField>(frame);
        field->setDelegate(delegate);
        const std::pair<ControlEvents, std::string> watched[] = {
            {ControlEventEditingDidBegin, "editing did begin"},
            {ControlEventEditingChanged, "editing changed"},
            {ControlEventEditingDidEnd, "editing did end"},
            {ControlEventEditingDidEndOnExit, "editing did end on exit"}};
        for (const auto& event : watched)
            field->addTarget(
                delegate,
                [this, name = event.second](Foundation::Object&, std::shared_ptr<Foundation::Object>) {
                    journal.push_back(name);
                },
                event.first);
        window->addSubview(field);
        return field;
    }

    std::vector<std::string> journal;
    NotificationJournal notes{journal};
    std::shared_ptr<Window> window = UIKitTesting::screenWindow();
    std::shared_ptr<FieldDelegate> delegate = std::make_shared<FieldDelegate>(journal);
};

void tap(const std::shared_ptr<Window>& window, Point at)
{
    auto touch = std::make_shared<Touch>(window, at);
    window->sendEvent(std::make_shared<Event>(TouchSet{touch}));
    touch->setPhase(TouchPhase::Ended);
    window->sendEvent(std::make_shared<Event>(TouchSet{touch}));
}

} // namespace

TEST_F(TextInput, TypingGoesThroughTheDelegateInUTF16Ranges)
{
    auto field = addField({10, 10, 200, 31});

    field->insertText("x");
    EXPECT_TRUE(journal.empty()) << "a field that is not edited takes no typing";
    ASSERT_TRUE(field->becomeFirstResponder());
    journal.clear();

    // Cyrillic letters are one UTF-16 unit each; the emoji outside the basic plane is two.
    for (const char* key : {"П", "р", "и", "😀", "5", "ё"})
        field->insertText(key);
    EXPECT_EQ(field->text(), "При😀ё");
    field->deleteBackward();
    field->deleteBackward();
    EXPECT_EQ(field->text(), "При");
    // Each change: the delegate's question, the editing-changed action, the notification.
    const std::string changed = "editing changed";
    const std::string note = TextFieldTextDidChangeNotification;
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "change (0,0) \"П\"", changed, note, "change (1,0) \"р\"", changed, note,
                           "change (2,0) \"и\"", changed, note, "change (3,0) \"😀\"", changed, note,
                           "change (5,0) \"5\"", // refused: no change, no action, no notification
                           "change (5,0) \"ё\"", changed, note, "change (5,1) \"\"",  changed, note,
                           "change (3,2) \"\"",  changed, note}));

    // Nothing to delete or nothing typed asks nobody.
    journal.clear();
    field->setText("");
    field->deleteBackward();
    field->insertText("");
    EXPECT_TRUE(journal.empty());

    // The return key asks the delegate, acts when it agrees, and leaves the field editing.
    journal.clear();
    field->insertText("Да\n");
    delegate->returnAllowed = false;
    field->insertText("\n");
    EXPECT_EQ(journal, (std::vector<std::string>{"change (0,0) \"Да\"", changed, note, "should return",
                                                 "editing did end on exit", "should return"}));
    EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(TextInput, EditingBeginsAndEndsAsTheDelegateAllows)
{
    Testing::ManualClock clock;
    auto field = addField({10, 10, 200, 31});

    delegate->beginAllowed = false;
    EXPECT_FALSE(field->becomeFirstResponder());
    EXPECT_FALSE(field->isEditing());
    delegate->beginAllowed = true;
    // A tap on the field begins editing.
    tap(window, {50, 25});
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "should begin", "should begin", "did begin", "editing did begin",
                           TextFieldTextDidBeginEditingNotification, KeyboardWillShowNotification}));

    journal.clear();
    delegate->endAllowed = false;
    EXPECT_FALSE(field->resignFirstResponder());
    EXPECT_TRUE(field->isEditing());
    delegate->endAllowed = true;
    EXPECT_TRUE(field->resignFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(journal, (std::vector<std::string>{"should end", "should end", "did end", "editing did end",
                                                 TextFieldTextDidEndEditingNotification,
                                                 KeyboardWillHideNotification}));

    // A disabled field cannot be edited.
    field->setEnabled(false);
    EXPECT_FALSE(field->becomeFirstResponder());
}

TEST_F(TextInput, TheClearButtonEmptiesTheFieldWhenTheDelegateAgrees)
{
    auto field = addField({0, 100, 300, 31});
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setClearButtonMode(TextFieldViewMode::Always);
    EXPECT_TRUE(field->clearButtonRect().isEmpty()) << "no button over an empty field";
    field->setText("Доктор Кто");
    Rect button = field->clearButtonRect();
    ASSERT_FALSE(button.isEmpty());
    EXPECT_EQ(button.maxX(), 294);

    delegate->clearAllowed = false;
    tap(window, {button.midX(), 100 + button.midY()});
    EXPECT_EQ(field->text(), "Доктор Кто");
    delegate->clearAllowed = true;
    tap(window, {button.midX(), 100 + button.midY()});
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(journal, (std::vector<std::string>{"should clear", "should clear", "editing changed",
                                                 TextFieldTextDidChangeNotification}));
}

TEST_F(TextInput, TheTouchDriverTapsAndTypesIntoAFieldAndTheDumpShowsIt)
{
    auto field = addField({10, 10, 200, 31});
    field->setPlaceholder("Поиск");
    field->setAccessibilityLabel("search");
    EXPECT_EQ(TreeDump::facts(*field)["placeholder"].stringValue(), "Поиск");

    TouchDriver driver;
    ASSERT_TRUE(driver.tapLabel("search").ok);
    ASSERT_TRUE(field->isEditing());
    auto typed = driver.typeText("Кто1\n");
    ASSERT_TRUE(typed.ok) << typed.message;
    EXPECT_EQ(field->text(), "Кто") << "the delegate refused the digit";
    EXPECT_EQ(journal.back(), "editing did end on exit");
    auto dump = TreeDump::dump(window);
    EXPECT_EQ(dump["firstResponder"]["class"].stringValue(), "UITextField");
    EXPECT_EQ(TreeDump::viewsShowingText(window, "Кто"), (std::vector<std::shared_ptr<View>>{field}));

    field->setSecureTextEntry(true);
    EXPECT_EQ(TreeDump::facts(*field)["text"].stringValue(), "•••") << "what a person sees";
}

TEST_F(TextInput, TextViewsTypeLineBreaksAndTellTheirDelegate)
{
    auto textView = Foundation::Object::create<TextView>(Rect{0, 0, 320, 200});
    auto viewDelegate = std::make_shared<ViewDelegate>(journal);
    textView->setDelegate(viewDelegate);
    textView->setText("Сезон");
    window->addSubview(textView);

    textView->setEditable(false);
    EXPECT_FALSE(textView->becomeFirstResponder());
    textView->setEditable(true);
    // A tap on it begins editing (its scroll view's recogniser lets a tap through).
    ASSERT_TRUE(TouchDriver().tapView(textView).ok);
    ASSERT_TRUE(textView->isFirstResponder());
    journal.clear();
    textView->insertText("!");
    textView->insertText("\n");
    textView->deleteBackward();
    EXPECT_EQ(textView->text(), "Сезон");
    EXPECT_EQ(journal,
              (std::vector<std::string>{"change (5,0) \"!\"", "change (5,0) \"\n\"", "did change to Сезон\n",
                                        TextViewTextDidChangeNotification, "change (5,1) \"\"",
                                        "did change to Сезон", TextViewTextDidChangeNotification}));
    journal.clear();
    textView->setEditable(false);
    EXPECT_FALSE(textView->isFirstResponder()) << "no longer editable: editing ends";
    EXPECT_EQ(journal, (std::vector<std::string>{TextViewTextDidEndEditingNotification,
                                                 KeyboardWillHideNotification}));
}

TEST_F(TextInput, ATextViewScrollsItsTextWhenItIsTallerThanTheView)
{
    auto textView = Foundation::Object::create<TextView>(Rect{0, 0, 320, 100});
    textView->setFont(Font::systemFontOfSize(14));
    textView->setContentInset({5, 0, 50, 0});
    window->addSubview(textView);
    textView->setText("Сезон");
    textView->layoutIfNeeded();
    Float line = textView->contentSize().height - 16;
    EXPECT_EQ(textView->contentSize().width, 320);
    EXPECT_GT(line, 0) << "one line and the padding above and below";

    std::string description;
    for (int i = 0; i < 40; ++i)
        description += "Описание серии, которое переносится по словам. ";
    textView->setText(description);
    textView->layoutIfNeeded();
    Float height = textView->contentSize().height;
    EXPECT_GT(height, 10 * line) << "wrapped within the width";
    // The content scrolls up to its end above the bottom inset.
    textView->setBounces(false);
    textView->dragBy({0, -100000});
    EXPECT_EQ(textView->contentOffset().y, height + 50 - 100);

    // Typing measures the text again in the next layout pass.
    ASSERT_TRUE(textView->becomeFirstResponder());
    for (int i = 0; i < 5; ++i)
        textView->insertText("\n");
    textView->layoutIfNeeded();
    EXPECT_GT(textView->contentSize().height, height + 4 * line);
}

namespace {

// The owner of a search screen's nib: the delegate of its field and the source of its picker.
struct SearchScreen : Foundation::Object, TextFieldDelegate, PickerViewDataSource, PickerViewDelegate {
    int numberOfComponentsInPickerView(PickerView&) override { return 1; }
    int pickerViewNumberOfRowsInComponent(PickerView&, int) override { return 3; }
};

} // namespace

TEST(TextInputNib, NibsMakeTextInputsAndPickersWithTheirPropertiesAndDelegates)
{
    registerClasses();
    Foundation::ErrorPtr error;
    auto nib = Nib::nibWithData(Foundation::Data::fromString(R"({"objects": [
        {"class": "UIView", "frame": [0, 0, 320, 480], "subviews": [
          {"class": "UITextField", "frame": [10, 10, 300, 31], "placeholder": "Поиск", "text": "Кто",
           "borderStyle": "roundedRect", "clearButtonMode": "whileEditing", "secureTextEntry": true,
           "returnKeyType": "search", "keyboardType": "emailAddress", "autocapitalizationType": "none",
           "autocorrectionType": "no", "textAlignment": "center", "font": {"name": "Helvetica-Bold", "size": 15},
           "textColor": "#336699", "outlets": {"delegate": "File's Owner"}},
          {"class": "UITextView", "frame": [10, 50, 300, 100], "text": "Описание", "editable": false},
          {"class": "UIPickerView", "frame": [0, 264, 320, 216], "showsSelectionIndicator": true,
           "outlets": {"dataSource": "File's Owner", "delegate": "File's Owner"}}]}]})"),
                                "Search", &error);
    ASSERT_TRUE(nib) << error->description();
    auto owner = std::make_shared<SearchScreen>();
    auto objects = nib->instantiateWithOwner(owner, {}, &error);
    ASSERT_TRUE(objects) << error->description();
    auto root = std::dynamic_pointer_cast<View>(objects->front());
    ASSERT_EQ(root->subviews().size(), 3u);

    auto field = std::dynamic_pointer_cast<TextField>(root->subviews()[0]);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->placeholder(), "Поиск");
    EXPECT_EQ(field->text(), "Кто");
    EXPECT_EQ(field->borderStyle(), TextBorderStyle::RoundedRect);
    EXPECT_EQ(field->clearButtonMode(), TextFieldViewMode::WhileEditing);
    EXPECT_TRUE(field->isSecureTextEntry());
    EXPECT_EQ(field->returnKeyType(), ReturnKeyType::Search);
    EXPECT_EQ(field->keyboardType(), KeyboardType::EmailAddress);
    EXPECT_EQ(field->autocapitalizationType(), TextAutocapitalizationType::None);
    EXPECT_EQ(field->autocorrectionType(), TextAutocorrectionType::No);
    EXPECT_EQ(field->textAlignment(), TextAlignment::Center);
    EXPECT_EQ(field->font()->fontName(), "Helvetica-Bold");
    EXPECT_EQ(field->textColor(), Color::colorWithRed(0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 1));
    EXPECT_EQ(field->delegate(), owner);

    auto textView = std::dynamic_pointer_cast<TextView>(root->subviews()[1]);
    ASSERT_TRUE(textView);
    EXPECT_EQ(textView->text(), "Описание");
    EXPECT_FALSE(textView->isEditable());

    auto picker = std::dynamic_pointer_cast<PickerView>(root->subviews()[2]);
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->showsSelectionIndicator());
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 3) << "its data source is the owner";

    // A value of the wrong name is an error naming the key.
    auto broken = Nib::nibWithData(
        Foundation::Data::fromString(R"({"objects": [{"class": "UITextField", "borderStyle": "rounded"}]})"),
        "Broken", &error);
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->instantiateWithOwner(nullptr, {}, &error));
    EXPECT_NE(error->description().find("\"borderStyle\" expects one of"), std::string::npos)
        << error->description();
}
