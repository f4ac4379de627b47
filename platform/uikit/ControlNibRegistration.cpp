#include "platform/uikit/ControlNibRegistration.h"

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/String.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NibRegistration.h"
#include "platform/uikit/NibValue.h"
#include "platform/uikit/ProgressView.h"
#include "platform/uikit/SegmentedControl.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace UIKit {

namespace {

using Foundation::Value;

std::optional<ControlEvents> controlEventsNamed(std::string_view name)
{
    static const std::pair<std::string_view, ControlEvents> kEvents[] = {
        {"touchDown", ControlEventTouchDown},
        {"touchDownRepeat", ControlEventTouchDownRepeat},
        {"touchDragInside", ControlEventTouchDragInside},
        {"touchDragOutside", ControlEventTouchDragOutside},
        {"touchDragEnter", ControlEventTouchDragEnter},
        {"touchDragExit", ControlEventTouchDragExit},
        {"touchUpInside", ControlEventTouchUpInside},
        {"touchUpOutside", ControlEventTouchUpOutside},
        {"touchCancel", ControlEventTouchCancel},
        {"valueChanged", ControlEventValueChanged},
        {"editingDidBegin", ControlEventEditingDidBegin},
        {"editingChanged", ControlEventEditingChanged},
        {"editingDidEnd", ControlEventEditingDidEnd},
        {"editingDidEndOnExit", ControlEventEditingDidEndOnExit},
    };
    for (const auto& [eventName, events] : kEvents)
        if (name == eventName)
            return events;
    return std::nullopt;
}

ControlState controlStateNamed(std::string_view names)
{
    ControlState state = ControlStateNormal;
    for (const std::string& name : Foundation::componentsSeparatedByString(names, "|"))
        state |= NibValue::named<ControlState>(Value(Foundation::trim(name)),
                                               {{"normal", ControlStateNormal},
                                                {"highlighted", ControlStateHighlighted},
                                                {"disabled", ControlStateDisabled},
                                                {"selected", ControlStateSelected}});
    return state;
}

// A button's value per state: `set(button, value, state)` for the normal state's value or for
// each state of an object of states.
template <class F> void registerButtonStateProperty(std::string_view key, F set)
{
    registerNibProperty<Button>(key, [set](Button& button, const Value& value) {
        if (!value.isDictionary()) {
            set(button, value, ControlStateNormal);
            return;
        }
        for (const auto& [state, stateValue] : value.dictionary())
            set(button, stateValue, controlStateNamed(state));
    });
}

void registerControl()
{
    registerNibClass<Control>();
    registerNibProperty<Control>("enabled",
                                 [](Control& c, const Value& v) { c.setEnabled(NibValue::boolean(v)); });
    registerNibProperty<Control>("selected",
                                 [](Control& c, const Value& v) { c.setSelected(NibValue::boolean(v)); });
    registerNibProperty<Control>("contentHorizontalAlignment", [](Control& c, const Value& v) {
        using enum ControlContentHorizontalAlignment;
        c.setContentHorizontalAlignment(NibValue::named<ControlContentHorizontalAlignment>(
            v, {{"center", Center}, {"left", Left}, {"right", Right}, {"fill", Fill}}));
    });
    registerNibProperty<Control>("contentVerticalAlignment", [](Control& c, const Value& v) {
        using enum ControlContentVerticalAlignment;
        c.setContentVerticalAlignment(NibValue::named<ControlContentVerticalAlignment>(
            v, {{"center", Center}, {"top", Top}, {"bottom", Bottom}, {"fill", Fill}}));
    });
    registerNibActionConnector<Control>([](Control& control, std::string_view event, NibAction action) {
        auto events = controlEventsNamed(event);
        if (!events)
            return false;
        // The control is its own target: it is alive whenever it sends.
        control.addTarget(
            control.weakSelf<Control>(),
            [action = std::move(action)](Foundation::Object&, std::shared_ptr<Foundation::Object> sender) {
                action(sender);
            },
            *events);
        return true;
    });
}

void registerButton()
{
    registerNibClass<Button>();
    registerButtonStateProperty("title", [](Button& b, const Value& v, ControlState s) {
        b.setTitle(v.isNull() ? std::nullopt : std::optional(NibValue::string(v)), s);
    });
    registerButtonStateProperty("titleColor", [](Button& b, const Value& v, ControlState s) {
        b.setTitleColor(NibValue::optionalColor(v), s);
    });
    registerButtonStateProperty("titleShadowColor", [](Button& b, const Value& v, ControlState s) {
        b.setTitleShadowColor(NibValue::optionalColor(v), s);
    });
    registerButtonStateProperty(
        "image", [](Button& b, const Value& v, ControlState s) { b.setImage(NibValue::image(v), s); });
    registerButtonStateProperty("backgroundImage", [](Button& b, const Value& v, ControlState s) {
        b.setBackgroundImage(NibValue::image(v), s);
    });
    registerNibProperty<Button>(
        "font", [](Button& b, const Value& v) { b.titleLabel()->setFont(NibValue::font(v)); });
    registerNibProperty<Button>("titleShadowOffset", [](Button& b, const Value& v) {
        b.titleLabel()->setShadowOffset(NibValue::size(v));
    });
    registerNibProperty<Button>("contentEdgeInsets", [](Button& b, const Value& v) {
        b.setContentEdgeInsets(NibValue::edgeInsets(v));
    });
    registerNibProperty<Button>(
        "titleEdgeInsets", [](Button& b, const Value& v) { b.setTitleEdgeInsets(NibValue::edgeInsets(v)); });
    registerNibProperty<Button>(
        "imageEdgeInsets", [](Button& b, const Value& v) { b.setImageEdgeInsets(NibValue::edgeInsets(v)); });
    registerNibProperty<Button>("adjustsImageWhenHighlighted", [](Button& b, const Value& v) {
        b.setAdjustsImageWhenHighlighted(NibValue::boolean(v));
    });
    registerNibProperty<Button>("showsTouchWhenHighlighted", [](Button& b, const Value& v) {
        b.setShowsTouchWhenHighlighted(NibValue::boolean(v));
    });
}

void registerLabel()
{
    registerNibClass<Label>();
    registerNibProperty<Label>("text", [](Label& l, const Value& v) { l.setText(NibValue::string(v)); });
    registerNibProperty<Label>("font", [](Label& l, const Value& v) { l.setFont(NibValue::font(v)); });
    registerNibProperty<Label>("textColor",
                               [](Label& l, const Value& v) { l.setTextColor(NibValue::color(v)); });
    registerNibProperty<Label>("highlightedTextColor", [](Label& l, const Value& v) {
        l.setHighlightedTextColor(NibValue::optionalColor(v));
    });
    registerNibProperty<Label>("highlighted",
                               [](Label& l, const Value& v) { l.setHighlighted(NibValue::boolean(v)); });
    registerNibProperty<Label>("textAlignment", [](Label& l, const Value& v) {
        using enum CoreGraphics::TextAlignment;
        l.setTextAlignment(
            NibValue::named<TextAlignment>(v, {{"left", Left}, {"center", Center}, {"right", Right}}));
    });
    registerNibProperty<Label>("numberOfLines",
                               [](Label& l, const Value& v) { l.setNumberOfLines(NibValue::integer(v)); });
    registerNibProperty<Label>("lineBreakMode", [](Label& l, const Value& v) {
        using enum CoreGraphics::LineBreakMode;
        l.setLineBreakMode(NibValue::named<LineBreakMode>(v, {{"wordWrap", WordWrap},
                                                              {"characterWrap", CharacterWrap},
                                                              {"clip", Clip},
                                                              {"truncateHead", TruncateHead},
                                                              {"truncateTail", TruncateTail},
                                                              {"truncateMiddle", TruncateMiddle}}));
    });
    registerNibProperty<Label>("adjustsFontSizeToFitWidth", [](Label& l, const Value& v) {
        l.setAdjustsFontSizeToFitWidth(NibValue::boolean(v));
    });
    registerNibProperty<Label>("minimumFontSize",
                               [](Label& l, const Value& v) { l.setMinimumFontSize(NibValue::number(v)); });
    registerNibProperty<Label>(
        "minimumScaleFactor", [](Label& l, const Value& v) { l.setMinimumScaleFactor(NibValue::number(v)); });
    registerNibProperty<Label>(
        "shadowColor", [](Label& l, const Value& v) { l.setShadowColor(NibValue::optionalColor(v)); });
    registerNibProperty<Label>("shadowOffset",
                               [](Label& l, const Value& v) { l.setShadowOffset(NibValue::size(v)); });
}

void registerImageView()
{
    registerNibClass<ImageView>();
    registerNibProperty<ImageView>("image",
                                   [](ImageView& i, const Value& v) { i.setImage(NibValue::image(v)); });
    registerNibProperty<ImageView>(
        "highlightedImage", [](ImageView& i, const Value& v) { i.setHighlightedImage(NibValue::image(v)); });
    registerNibProperty<ImageView>(
        "highlighted", [](ImageView& i, const Value& v) { i.setHighlighted(NibValue::boolean(v)); });
}

void registerActivityIndicatorView()
{
    registerNibClass<ActivityIndicatorView>();
    registerNibProperty<ActivityIndicatorView>(
        "activityIndicatorViewStyle", [](ActivityIndicatorView& a, const Value& v) {
            using enum ActivityIndicatorViewStyle;
            a.setActivityIndicatorViewStyle(NibValue::named<ActivityIndicatorViewStyle>(
                v, {{"whiteLarge", WhiteLarge}, {"white", White}, {"gray", Gray}}));
        });
    registerNibProperty<ActivityIndicatorView>(
        "color", [](ActivityIndicatorView& a, const Value& v) { a.setColor(NibValue::optionalColor(v)); });
    registerNibProperty<ActivityIndicatorView>(
        "hidesWhenStopped",
        [](ActivityIndicatorView& a, const Value& v) { a.setHidesWhenStopped(NibValue::boolean(v)); });
    registerNibProperty<ActivityIndicatorView>("animating", [](ActivityIndicatorView& a, const Value& v) {
        if (NibValue::boolean(v))
            a.startAnimating();
        else
            a.stopAnimating();
    });
}

void registerProgressView()
{
    registerNibClass<ProgressView>();
    registerNibProperty<ProgressView>("progressViewStyle", [](ProgressView& p, const Value& v) {
        using enum ProgressViewStyle;
        p.setProgressViewStyle(NibValue::named<ProgressViewStyle>(v, {{"default", Default}, {"bar", Bar}}));
    });
    registerNibProperty<ProgressView>("progress", [](ProgressView& p, const Value& v) {
        p.setProgress(static_cast<float>(NibValue::number(v)));
    });
}

void registerSegmentedControl()
{
    registerNibClass<SegmentedControl>();
    registerNibProperty<SegmentedControl>("segments", [](SegmentedControl& s, const Value& v) {
        if (!v.isArray())
            NibValue::invalid("a list of titles or {\"image\": name} objects");
        for (const Value& segment : v.array()) {
            int end = s.numberOfSegments();
            if (segment.isDictionary())
                s.insertSegmentWithImage(NibValue::image(segment["image"]), end, false);
            else
                s.insertSegmentWithTitle(NibValue::string(segment), end, false);
        }
    });
    registerNibProperty<SegmentedControl>("selectedSegmentIndex", [](SegmentedControl& s, const Value& v) {
        s.setSelectedSegmentIndex(NibValue::integer(v));
    });
    registerNibProperty<SegmentedControl>(
        "momentary", [](SegmentedControl& s, const Value& v) { s.setMomentary(NibValue::boolean(v)); });
    registerNibProperty<SegmentedControl>("segmentedControlStyle", [](SegmentedControl& s, const Value& v) {
        using enum SegmentedControlStyle;
        s.setSegmentedControlStyle(NibValue::named<SegmentedControlStyle>(
            v, {{"plain", Plain}, {"bordered", Bordered}, {"bar", Bar}, {"bezeled", Bezeled}}));
    });
    registerNibProperty<SegmentedControl>(
        "tintColor", [](SegmentedControl& s, const Value& v) { s.setTintColor(NibValue::optionalColor(v)); });
}

} // namespace

void registerControlNibClasses()
{
    registerControl();
    registerButton();
    registerLabel();
    registerImageView();
    registerActivityIndicatorView();
    registerProgressView();
    registerSegmentedControl();
}

} // namespace UIKit
