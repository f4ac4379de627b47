// Where nibs come from: the seam the nib module fills. A view controller asks it for its nib
// (the one it was made with, or the one named after its class when that exists) with itself as
// owner, so the nib sets the controller's outlets, its "view" among them. Until a loader is
// installed there are no nibs: controllers made without a nib name make plain views, and one
// made with a nib name raises when it loads its view.
#pragma once

#include "platform/foundation/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Foundation {
class Bundle;
}

namespace UIKit {

class NibLoader {
public:
    using Objects = std::vector<std::shared_ptr<Foundation::Object>>;

    virtual ~NibLoader() = default;

    // A null bundle is the main bundle.
    virtual bool nibExists(const std::string& name,
                           const std::shared_ptr<Foundation::Bundle>& bundle) const = 0;
    // loadNibNamed:owner:options: the nib's top-level objects, with the owner's outlets and
    // actions wired. The nib files' loader (Nib) raises, as the platform does, when the nib is
    // missing or does not load; a loader that answers nothing makes the controller raise.
    virtual std::optional<Objects> loadNibNamed(const std::string& name,
                                                const std::shared_ptr<Foundation::Object>& owner,
                                                const std::shared_ptr<Foundation::Bundle>& bundle) = 0;

    // The installed loader, or nothing.
    static std::shared_ptr<NibLoader> sharedLoader();
    static void setSharedLoader(std::shared_ptr<NibLoader> loader);
};

} // namespace UIKit
