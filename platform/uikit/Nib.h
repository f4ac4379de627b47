// A nib: a layout file of views (and other responders) that a screen or a cell is made from,
// loaded by name from the bundle's "nibs" folder ("nibs/<name>.json"), parsed once and kept,
// and instantiated as often as asked, each time into new objects wired to the given owner.
//
// The file is one JSON object:
//     {
//       "owner": {"outlets": {"view": "root", "tableView": "table"}},
//       "objects": [
//         {"class": "UIView", "id": "root", "frame": [0, 0, 320, 480],
//          "autoresizingMask": ["flexibleWidth", "flexibleHeight"], "backgroundColor": "#102040",
//          "subviews": [
//            {"class": "UITableView", "id": "table", "frame": [0, 44, 320, 436],
//             "outlets": {"dataSource": "File's Owner", "delegate": "File's Owner"}},
//            {"class": "UIButton", "frame": [10, 7, 60, 30], "accessibilityLabel": "Close",
//             "actions": [{"event": "touchUpInside", "target": "File's Owner",
//                          "action": "closeButtonClicked:"}]}]}]
//     }
// "objects" lists the top-level objects. Each object names its `class` (a class registered for
// nibs: registerNibClass) and may have an `id` other entries refer to, `subviews` (views, in
// order, back to front), `outlets` (outlet name -> the id of an object, or "File's Owner") set on
// it (a class's outlets are its Foundation::Outlet members or registered setters: see
// NibRegistration.h), and `actions` it sends (event, target: an id, "File's Owner" or "First Responder", and
// the action's name with its colon). Every other key is a property set by name through the class's table
// (registerNibProperty; the views' common ones: frame [x, y, w, h], autoresizingMask, backgroundColor
// "#RRGGBB[AA]" or a colour's name, alpha, hidden, tag, clipsToBounds, contentMode, userInteractionEnabled,
// accessibilityLabel). "owner" holds the outlets set on the owner given at loading (its "view" for a view
// controller's nib).
//
// Loading makes every object in document order (a view after its properties and subviews are
// set hears initWithCoder), checks every outlet, attaches the actions, and then, once nothing
// can fail any more, sets the outlets (the owner's first) and sends awakeFromNib to every
// object made, in document order. The top-level objects are the answer: the caller holds them for as long as
// it needs them, as a weak outlet on the owner (a cell taken from the nib) empties once they are gone.
//
// A file that does not read is an error naming the nib and the place (an unknown class, key,
// outlet, action, event or id; a value of the wrong shape; an object an outlet member cannot
// hold; not JSON at all), never a crash, and
// leaves the owner untouched. The platform's own loading calls (loadNibNamed, a view
// controller's nib) raise instead, as the platform does.
//
// Instantiation is main-thread work; nibs may be read anywhere.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Foundation {
class Bundle;
}

namespace UIKit {

namespace detail {
struct NibDocument;
}

inline constexpr std::string_view NibFilesOwner = "File's Owner";
inline constexpr std::string_view NibFirstResponder = "First Responder";

inline constexpr const char* NibErrorDomain = "NibErrorDomain";
inline constexpr int NibErrorNotFound = 1;
// Not JSON, the wrong shape, or an id nothing has.
inline constexpr int NibErrorMalformed = 2;
inline constexpr int NibErrorUnknownClass = 3;
// A property, outlet, action or event the class does not have.
inline constexpr int NibErrorUnknownKey = 4;
// A value a property cannot take, or an object an outlet member cannot hold.
inline constexpr int NibErrorInvalidValue = 5;

class Nib : public Foundation::Named<Nib, "UINib"> {
public:
    using Objects = std::vector<std::shared_ptr<Foundation::Object>>;

    // The nib of the bundle (null: the main bundle); nothing, and why in `error`, when the
    // bundle has no such nib or it does not read.
    static std::shared_ptr<Nib> nibWithNibName(const std::string& name,
                                               const std::shared_ptr<Foundation::Bundle>& bundle,
                                               Foundation::ErrorPtr* error = nullptr);
    // A nib from a file's bytes, named `name` in errors; not kept.
    static std::shared_ptr<Nib> nibWithData(const Foundation::Data& data, const std::string& name,
                                            Foundation::ErrorPtr* error = nullptr);
    static bool nibExists(const std::string& name, const std::shared_ptr<Foundation::Bundle>& bundle);

    Nib(std::string name, std::shared_ptr<const detail::NibDocument> document);

    const std::string& name() const { return m_name; }

    // New objects, wired to `owner` (which may be null: its outlets are then left out); the
    // top-level objects in document order, or nothing and why in `error`. `options` are the
    // platform's loading options, none of which the system passes.
    std::optional<Objects> instantiateWithOwner(const std::shared_ptr<Foundation::Object>& owner,
                                                const Foundation::Dictionary& options = {},
                                                Foundation::ErrorPtr* error = nullptr) const;

    // The name of the nib an object was made from; empty for objects made in code.
    static std::string nibNameOfObject(const Foundation::Object& object);

    // Makes nib files what view controllers load their views from (NibLoader).
    static void installLoader();

private:
    std::string m_name;
    std::shared_ptr<const detail::NibDocument> m_document;
};

// NSBundle's loadNibNamed:owner:options: (a null bundle is the main bundle): the top-level
// objects of a new instantiation. Raises NSInternalInconsistencyException when the bundle has
// no such nib ("Could not load NIB in bundle: '…' with name '…'") or it does not load (the
// reason is the error's description, the error under NSUnderlyingError).
Nib::Objects loadNibNamed(const std::shared_ptr<Foundation::Bundle>& bundle, const std::string& name,
                          const std::shared_ptr<Foundation::Object>& owner,
                          const Foundation::Dictionary& options = {});

} // namespace UIKit
