// Nib files on any bytes (the layout files are resources a developer edits by hand): reading and
// instantiating end without crashing on everything; a file that fails gives an error of the nib
// domain naming the nib, and one that loads gives its top-level objects.
#include "fuzz/FuzzSupport.h"

#include "platform/uikit/Nib.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/ViewController.h"
#include "platform/webview/WebViewClasses.h"

#include <cstddef>
#include <cstdint>

namespace {

void expectNibError(const Foundation::ErrorPtr& error)
{
    if (!error || error->domain() != UIKit::NibErrorDomain)
        Fuzz::fail("a nib that failed without a nib error", error ? error->description() : "no error");
    if (error->localizedDescription().rfind("nib \"fuzz\"", 0) != 0)
        Fuzz::fail("a nib error that does not name the nib", error->localizedDescription());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_registered = (UIKit::registerWebViewClasses(), true);
    (void)s_registered;
    Foundation::ErrorPtr error;
    auto nib = UIKit::Nib::nibWithData(Foundation::Data(data, size), "fuzz", &error);
    if (!nib) {
        expectNibError(error);
        return 0;
    }
    auto owner = std::make_shared<UIKit::ViewController>();
    auto objects = nib->instantiateWithOwner(owner, {}, &error);
    if (!objects) {
        expectNibError(error);
        return 0;
    }
    for (const auto& object : *objects)
        if (!object)
            Fuzz::fail("a nib that answered an empty top-level object");
    return 0;
}
