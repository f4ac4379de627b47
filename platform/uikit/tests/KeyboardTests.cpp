#include "platform/foundation/NotificationCenter.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/KeyboardHostView.h"
#include "platform/uikit/KeyboardWindow.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/Window.h"
#include "testing/ManualClock.h"

#include "TouchSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Rect;

namespace {

// The keyboard notifications as they come: name, frames before and after.
struct KeyboardJournal {
    struct Entry {
        std::string name;
        Rect begin;
        Rect end;
    };
    std::vector<Entry> entries;
    std::vector<Foundation::NotificationCenter::Observer> observers;

    KeyboardJournal()
    {
        for (const char* name : {KeyboardWillShowNotification, KeyboardDidShowNotification,
                                 KeyboardWillHideNotification, KeyboardDidHideNotification})
            observers.push_back(Foundation::NotificationCenter::defaultCenter().addObserver(
                name, {}, [this](const Foundation::Notification& note) {
                    EXPECT_EQ(note.userInfo.get(KeyboardAnimationDurationUserInfoKey).doubleValue(), 0.25);
                    EXPECT_TRUE(note.userInfo.contains(KeyboardAnimationCurveUserInfoKey));
                    entries.push_back({note.name,
                                       CoreGraphics::rectFromString(
                                           note.userInfo.get(KeyboardFrameBeginUserInfoKey).stringValue()),
                                       CoreGraphics::rectFromString(
                                           note.userInfo.get(KeyboardFrameEndUserInfoKey).stringValue())});
                }));
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto& entry : entries)
            result.push_back(entry.name);
        return result;
    }
};

// The keyboard's host view in screen coordinates, as found the way code looks for it: the
// first direct subview of a window named "UIPeripheralHostView", topmost window first.
std::optional<Rect> keyboardViewFrame()
{
    auto windows = Application::sharedApplication()->windows();
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        (*window)->layoutIfPending();
        for (const auto& view : (*window)->subviews())
            if (view->className() == "UIPeripheralHostView")
                return (*window)->convertRectToWindow(view->convertRectToView(view->bounds(), nullptr),
                                                      nullptr);
    }
    return std::nullopt;
}

} // namespace

TEST(Keyboard, ShowsAndHidesWithTheFirstResponderAndTheirNotifications)
{
    Testing::ManualClock clock;
    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    KeyboardJournal journal;
    auto window = UIKitTesting::screenWindow();
    auto textView = Foundation::Object::create<TextView>(Rect{0, 100, 320, 100});
    window->addSubview(textView);

    ASSERT_TRUE(textView->becomeFirstResponder());
    ASSERT_EQ(journal.names(), (std::vector<std::string>{KeyboardWillShowNotification}));
    EXPECT_EQ(journal.entries[0].begin, (Rect{0, 480, 320, 216})) << "comes in from below the screen";
    EXPECT_EQ(journal.entries[0].end, (Rect{0, 264, 320, 216}));
    EXPECT_EQ(keyboardViewFrame(), (Rect{0, 264, 320, 216}));
    EXPECT_EQ(window->isKeyWindow(), true) << "the keyboard's window never takes the key role";

    clock.advanceAndRun(0.2);
    EXPECT_EQ(journal.entries.size(), 1u);
    clock.advanceAndRun(0.05);
    ASSERT_EQ(journal.names(),
              (std::vector<std::string>{KeyboardWillShowNotification, KeyboardDidShowNotification}));
    EXPECT_EQ(journal.entries[1].end, (Rect{0, 264, 320, 216}));

    // Touches beside the keyboard reach the application; those on it stop there.
    auto keyboardWindow = KeyboardWindow::sharedKeyboardWindow();
    EXPECT_EQ(keyboardWindow->hitTest({160, 100}, nullptr), nullptr);
    EXPECT_EQ(keyboardWindow->hitTest({160, 400}, nullptr), keyboardWindow->hostView());

    journal.entries.clear();
    ASSERT_TRUE(textView->resignFirstResponder());
    ASSERT_EQ(journal.names(), (std::vector<std::string>{KeyboardWillHideNotification}));
    EXPECT_EQ(journal.entries[0].begin, (Rect{0, 264, 320, 216}));
    EXPECT_EQ(journal.entries[0].end, (Rect{0, 480, 320, 216}));
    clock.advanceAndRun(0.25);
    EXPECT_EQ(journal.names(),
              (std::vector<std::string>{KeyboardWillHideNotification, KeyboardDidHideNotification}));
    EXPECT_EQ(keyboardViewFrame(), std::nullopt)
        << "the keyboard's window is hidden once the keyboard is down";
}

TEST(Keyboard, FrameFollowsDeviceOrientationAndTheInputsViews)
{
    struct Case {
        const char* name;
        System::DeviceProfile profile;
        InterfaceOrientation orientation;
        double inputViewHeight; // 0: the keys
        double accessoryHeight; // 0: none
        Rect frame;             // in screen coordinates
    };
    const Case cases[] = {
        {"phone portrait",
         System::DeviceProfile::phone(),
         InterfaceOrientationPortrait,
         0,
         0,
         {0, 264, 320, 216}},
        {"phone landscape right",
         System::DeviceProfile::phone(),
         InterfaceOrientationLandscapeRight,
         0,
         0,
         {0, 0, 162, 480}},
        {"tablet portrait",
         System::DeviceProfile::tablet(),
         InterfaceOrientationPortrait,
         0,
         0,
         {0, 760, 768, 264}},
        {"tablet landscape left",
         System::DeviceProfile::tablet(),
         InterfaceOrientationLandscapeLeft,
         0,
         0,
         {416, 0, 352, 1024}},
        {"tablet upside down",
         System::DeviceProfile::tablet(),
         InterfaceOrientationPortraitUpsideDown,
         0,
         0,
         {0, 0, 768, 264}},
        {"tall phone, picker and toolbar",
         System::DeviceProfile::tallPhone(),
         InterfaceOrientationPortrait,
         216,
         44,
         {0, 308, 320, 260}},
        {"phone landscape, input view only",
         System::DeviceProfile::phone(),
         InterfaceOrientationLandscapeLeft,
         120,
         0,
         {200, 0, 120, 480}},
        {"tablet, accessory over the keys",
         System::DeviceProfile::tablet(),
         InterfaceOrientationPortrait,
         0,
         50,
         {0, 710, 768, 314}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::ManualClock clock;
        System::DeviceProfile::setCurrent(c.profile);
        Application::sharedApplication()->setStatusBarOrientation(c.orientation);
        KeyboardJournal journal;
        auto window = UIKitTesting::screenWindow();
        auto textView = Foundation::Object::create<TextView>(Rect{0, 0, 100, 100});
        std::shared_ptr<View> inputView;
        std::shared_ptr<View> accessory;
        if (c.inputViewHeight > 0) {
            inputView = std::make_shared<View>(Rect{0, 0, 320, c.inputViewHeight});
            textView->setInputView(inputView);
        }
        if (c.accessoryHeight > 0) {
            accessory = std::make_shared<View>(Rect{0, 0, 320, c.accessoryHeight});
            textView->setInputAccessoryView(accessory);
        }
        window->addSubview(textView);
        ASSERT_TRUE(textView->becomeFirstResponder());
        ASSERT_EQ(journal.entries.size(), 1u);
        EXPECT_EQ(journal.entries[0].end, c.frame);
        EXPECT_EQ(keyboardViewFrame(), c.frame);
        if (accessory) {
            // Along the keyboard's top, as wide as the interface.
            Rect inHost = accessory->frame();
            EXPECT_EQ(inHost.origin.y, 0);
            EXPECT_EQ(inHost.height(), c.accessoryHeight);
            EXPECT_EQ(inHost.width(), KeyboardWindow::sharedKeyboardWindow()->hostView()->bounds().width());
        }
        if (inputView) {
            EXPECT_EQ(inputView->frame().origin.y, c.accessoryHeight);
        }
        textView->resignFirstResponder();
        clock.advanceAndRun(0.25);
        EXPECT_EQ(inputView ? inputView->superview() : nullptr, nullptr)
            << "the input view leaves with the keyboard";
    }
}

TEST(Keyboard, StaysUpWhenOneTextInputHandsOverToAnother)
{
    Testing::ManualClock clock;
    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    KeyboardJournal journal;
    auto window = UIKitTesting::screenWindow();
    auto first = Foundation::Object::create<TextView>(Rect{0, 0, 320, 50});
    auto second = Foundation::Object::create<TextView>(Rect{0, 60, 320, 50});
    auto picker = std::make_shared<View>(Rect{0, 0, 320, 180});
    second->setInputView(picker);
    window->addSubview(first);
    window->addSubview(second);

    first->becomeFirstResponder();
    clock.advanceAndRun(0.25);
    journal.entries.clear();
    ASSERT_TRUE(second->becomeFirstResponder());
    ASSERT_EQ(journal.names(), (std::vector<std::string>{KeyboardWillShowNotification}));
    EXPECT_EQ(journal.entries[0].begin, (Rect{0, 264, 320, 216})) << "from where the keys were";
    EXPECT_EQ(journal.entries[0].end, (Rect{0, 300, 320, 180}));
    EXPECT_EQ(KeyboardWindow::sharedKeyboardWindow()->owner(), second);

    // A plain responder taking over sends the keyboard away.
    struct Plain : View {
        bool canBecomeFirstResponder() const override { return true; }
    };
    auto plain = std::make_shared<Plain>();
    window->addSubview(plain);
    clock.advanceAndRun(0.25);
    journal.entries.clear();
    ASSERT_TRUE(plain->becomeFirstResponder());
    EXPECT_EQ(journal.names(), (std::vector<std::string>{KeyboardWillHideNotification}));

    // A text input that leaves the window takes the keyboard with it.
    first->becomeFirstResponder();
    journal.entries.clear();
    first->removeFromSuperview();
    EXPECT_EQ(journal.names(), (std::vector<std::string>{KeyboardWillHideNotification}));
    EXPECT_EQ(KeyboardWindow::sharedKeyboardWindow()->owner(), nullptr);
}

TEST(Keyboard, TurningTheInterfaceMovesTheKeyboardAlongTheNewBottomEdge)
{
    Testing::ManualClock clock;
    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    KeyboardJournal journal;
    auto window = UIKitTesting::screenWindow();
    auto textView = Foundation::Object::create<TextView>(Rect{0, 0, 320, 50});
    window->addSubview(textView);
    textView->becomeFirstResponder();
    clock.advanceAndRun(0.25);
    journal.entries.clear();

    Application::sharedApplication()->setStatusBarOrientation(InterfaceOrientationLandscapeLeft);
    ASSERT_EQ(journal.names(), (std::vector<std::string>{KeyboardWillShowNotification}));
    EXPECT_EQ(journal.entries[0].end, (Rect{158, 0, 162, 480}));
    EXPECT_EQ(keyboardViewFrame(), (Rect{158, 0, 162, 480}));
}

TEST(Keyboard, KeysShownAgainFromTheKeptDrawingAreTheKeysDrawnAfresh)
{
    Testing::ManualClock clock;
    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    auto window = UIKitTesting::screenWindow();
    auto letters = Foundation::Object::create<TextView>(Rect{0, 100, 320, 50});
    auto digits = Foundation::Object::create<TextField>(Rect{0, 160, 320, 30});
    digits->setKeyboardType(KeyboardType::NumberPad);
    window->addSubview(letters);
    window->addSubview(digits);
    auto host = KeyboardWindow::sharedKeyboardWindow()->hostView();
    auto picture = [&](bool afresh) {
        if (afresh)
            host->setNeedsDisplay();
        auto context = Painter::renderScreen(window);
        return context ? context->pngData() : std::nullopt;
    };
    ASSERT_TRUE(letters->becomeFirstResponder());
    auto lettersShown = picture(false);
    ASSERT_TRUE(lettersShown);
    EXPECT_TRUE(picture(false) == lettersShown);
    EXPECT_TRUE(picture(true) == lettersShown);
    // Handing over to a number pad draws its keys, and they too are kept as drawn.
    ASSERT_TRUE(digits->becomeFirstResponder());
    auto digitsShown = picture(false);
    EXPECT_FALSE(digitsShown == lettersShown);
    EXPECT_TRUE(picture(false) == digitsShown);
    EXPECT_TRUE(picture(true) == digitsShown);
}
