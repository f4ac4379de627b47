#include "platform/uikit/NibRegistration.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/NibValue.h"
#include "platform/uikit/View.h"

#include <map>
#include <mutex>
#include <string>

namespace UIKit {

namespace {

struct Connectors {
    std::mutex mutex;
    std::map<std::string, NibActionConnector, std::less<>> byClass;
};

Connectors& connectors()
{
    static Foundation::NoDestructor<Connectors> s_connectors;
    return *s_connectors;
}

ViewAutoresizing autoresizingMask(const Foundation::Value& value)
{
    if (!value.isArray())
        NibValue::invalid("a list of names such as [\"flexibleWidth\", \"flexibleHeight\"]");
    ViewAutoresizing mask = ViewAutoresizingNone;
    for (const Foundation::Value& name : value.array())
        mask |= NibValue::named<ViewAutoresizing>(
            name, {
                      {"flexibleLeftMargin", ViewAutoresizingFlexibleLeftMargin},
                      {"flexibleWidth", ViewAutoresizingFlexibleWidth},
                      {"flexibleRightMargin", ViewAutoresizingFlexibleRightMargin},
                      {"flexibleTopMargin", ViewAutoresizingFlexibleTopMargin},
                      {"flexibleHeight", ViewAutoresizingFlexibleHeight},
                      {"flexibleBottomMargin", ViewAutoresizingFlexibleBottomMargin},
                  });
    return mask;
}

ViewContentMode contentMode(const Foundation::Value& value)
{
    using enum ViewContentMode;
    return NibValue::named<ViewContentMode>(value, {
                                                       {"scaleToFill", ScaleToFill},
                                                       {"scaleAspectFit", ScaleAspectFit},
                                                       {"scaleAspectFill", ScaleAspectFill},
                                                       {"redraw", Redraw},
                                                       {"center", Center},
                                                       {"top", Top},
                                                       {"bottom", Bottom},
                                                       {"left", Left},
                                                       {"right", Right},
                                                       {"topLeft", TopLeft},
                                                       {"topRight", TopRight},
                                                       {"bottomLeft", BottomLeft},
                                                       {"bottomRight", BottomRight},
                                                   });
}

void registerViewProperties()
{
    using Foundation::Value;
    registerNibProperty<View>("frame", [](View& v, const Value& x) { v.setFrame(NibValue::rect(x)); });
    registerNibProperty<View>("autoresizingMask",
                              [](View& v, const Value& x) { v.setAutoresizingMask(autoresizingMask(x)); });
    registerNibProperty<View>(
        "backgroundColor", [](View& v, const Value& x) { v.setBackgroundColor(NibValue::optionalColor(x)); });
    registerNibProperty<View>("alpha", [](View& v, const Value& x) { v.setAlpha(NibValue::number(x)); });
    registerNibProperty<View>("hidden", [](View& v, const Value& x) { v.setHidden(NibValue::boolean(x)); });
    registerNibProperty<View>("tag", [](View& v, const Value& x) { v.setTag(NibValue::integer(x)); });
    registerNibProperty<View>("clipsToBounds",
                              [](View& v, const Value& x) { v.setClipsToBounds(NibValue::boolean(x)); });
    registerNibProperty<View>("contentMode",
                              [](View& v, const Value& x) { v.setContentMode(contentMode(x)); });
    registerNibProperty<View>("userInteractionEnabled", [](View& v, const Value& x) {
        v.setUserInteractionEnabled(NibValue::boolean(x));
    });
    registerNibProperty<View>("accessibilityLabel",
                              [](View& v, const Value& x) { v.setAccessibilityLabel(NibValue::string(x)); });
}

} // namespace

void registerNibActionConnector(std::string_view className, NibActionConnector connector)
{
    std::lock_guard lock(connectors().mutex);
    connectors().byClass[std::string(className)] = std::move(connector);
}

NibActionConnector nibActionConnector(std::string_view className)
{
    std::string name(className);
    // The chain is walked by name, so a loop among registered superclasses (refused by the
    // registry) cannot occur; the root has no superclass.
    while (!name.empty()) {
        {
            std::lock_guard lock(connectors().mutex);
            if (auto it = connectors().byClass.find(name); it != connectors().byClass.end())
                return it->second;
        }
        auto cls = Runtime::classNamed(name);
        name = cls ? cls->superclassName() : std::string();
    }
    return {};
}

void registerNibClasses()
{
    registerViewProperties();
    Nib::installLoader();
}

} // namespace UIKit
