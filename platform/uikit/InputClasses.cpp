#include "platform/uikit/InputClasses.h"

#include "platform/uikit/AlertView.h"
#include "platform/uikit/NibRegistration.h"
#include "platform/uikit/NibValue.h"
#include "platform/uikit/PickerView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextView.h"

namespace UIKit {

namespace {

using Foundation::Value;

void registerTextFieldProperties()
{
    using T = TextField;
    registerNibProperty<T>("text", [](T& f, const Value& x) { f.setText(NibValue::string(x)); });
    registerNibProperty<T>("placeholder",
                           [](T& f, const Value& x) { f.setPlaceholder(NibValue::string(x)); });
    registerNibProperty<T>("font", [](T& f, const Value& x) { f.setFont(NibValue::font(x)); });
    registerNibProperty<T>("textColor", [](T& f, const Value& x) { f.setTextColor(NibValue::color(x)); });
    registerNibProperty<T>("textAlignment",
                           [](T& f, const Value& x) { f.setTextAlignment(NibValue::textAlignment(x)); });
    registerNibProperty<T>("secureTextEntry",
                           [](T& f, const Value& x) { f.setSecureTextEntry(NibValue::boolean(x)); });
    registerNibProperty<T>("borderStyle", [](T& f, const Value& x) {
        using enum TextBorderStyle;
        f.setBorderStyle(NibValue::named<TextBorderStyle>(
            x, {{"none", None}, {"line", Line}, {"bezel", Bezel}, {"roundedRect", RoundedRect}}));
    });
    registerNibProperty<T>("clearButtonMode", [](T& f, const Value& x) {
        using enum TextFieldViewMode;
        f.setClearButtonMode(NibValue::named<TextFieldViewMode>(x, {{"never", Never},
                                                                    {"whileEditing", WhileEditing},
                                                                    {"unlessEditing", UnlessEditing},
                                                                    {"always", Always}}));
    });
    registerNibProperty<T>("autocapitalizationType", [](T& f, const Value& x) {
        using enum TextAutocapitalizationType;
        f.setAutocapitalizationType(NibValue::named<TextAutocapitalizationType>(
            x,
            {{"none", None}, {"words", Words}, {"sentences", Sentences}, {"allCharacters", AllCharacters}}));
    });
    registerNibProperty<T>("autocorrectionType", [](T& f, const Value& x) {
        using enum TextAutocorrectionType;
        f.setAutocorrectionType(
            NibValue::named<TextAutocorrectionType>(x, {{"default", Default}, {"no", No}, {"yes", Yes}}));
    });
    registerNibProperty<T>("keyboardType", [](T& f, const Value& x) {
        using enum KeyboardType;
        f.setKeyboardType(NibValue::named<KeyboardType>(x, {{"default", Default},
                                                            {"asciiCapable", ASCIICapable},
                                                            {"numbersAndPunctuation", NumbersAndPunctuation},
                                                            {"url", URL},
                                                            {"numberPad", NumberPad},
                                                            {"phonePad", PhonePad},
                                                            {"namePhonePad", NamePhonePad},
                                                            {"emailAddress", EmailAddress},
                                                            {"decimalPad", DecimalPad},
                                                            {"twitter", Twitter}}));
    });
    registerNibProperty<T>("returnKeyType", [](T& f, const Value& x) {
        using enum ReturnKeyType;
        f.setReturnKeyType(NibValue::named<ReturnKeyType>(x, {{"default", Default},
                                                              {"go", Go},
                                                              {"google", Google},
                                                              {"join", Join},
                                                              {"next", Next},
                                                              {"route", Route},
                                                              {"search", Search},
                                                              {"send", Send},
                                                              {"yahoo", Yahoo},
                                                              {"done", Done},
                                                              {"emergencyCall", EmergencyCall}}));
    });
    Runtime::registerOutlet(
        T::staticClassName(), "delegate",
        Runtime::outletOf<T, TextFieldDelegate>(
            [](T& f, std::shared_ptr<TextFieldDelegate> delegate) { f.setDelegate(delegate); }));
}

void registerTextViewProperties()
{
    using T = TextView;
    registerNibProperty<T>("text", [](T& v, const Value& x) { v.setText(NibValue::string(x)); });
    registerNibProperty<T>("font", [](T& v, const Value& x) { v.setFont(NibValue::font(x)); });
    registerNibProperty<T>("textColor", [](T& v, const Value& x) { v.setTextColor(NibValue::color(x)); });
    registerNibProperty<T>("textAlignment",
                           [](T& v, const Value& x) { v.setTextAlignment(NibValue::textAlignment(x)); });
    registerNibProperty<T>("editable", [](T& v, const Value& x) { v.setEditable(NibValue::boolean(x)); });
    Runtime::registerOutlet(
        T::staticClassName(), "delegate",
        Runtime::outletOf<T, TextViewDelegate>(
            [](T& v, std::shared_ptr<TextViewDelegate> delegate) { v.setDelegate(delegate); }));
}

void registerPickerViewProperties()
{
    using T = PickerView;
    registerNibProperty<T>("showsSelectionIndicator",
                           [](T& p, const Value& x) { p.setShowsSelectionIndicator(NibValue::boolean(x)); });
    Runtime::registerOutlet(
        T::staticClassName(), "dataSource",
        Runtime::outletOf<T, PickerViewDataSource>(
            [](T& p, std::shared_ptr<PickerViewDataSource> source) { p.setDataSource(source); }));
    Runtime::registerOutlet(
        T::staticClassName(), "delegate",
        Runtime::outletOf<T, PickerViewDelegate>(
            [](T& p, std::shared_ptr<PickerViewDelegate> delegate) { p.setDelegate(delegate); }));
}

} // namespace

void registerInputClasses()
{
    registerNibClass<TextField>();
    registerTextFieldProperties();
    registerNibClass<TextView>();
    registerTextViewProperties();
    registerNibClass<PickerView>();
    registerPickerViewProperties();
    Runtime::registerClass<AlertView>();
}

} // namespace UIKit
