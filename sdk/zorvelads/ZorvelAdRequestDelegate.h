// What an ad request tells the object that asked for it (the ad cache), on the main thread:
// the units of an answer (none when the answer could not be decoded) with the caller's params,
// or a failure (no connection, a bad status, a wrong checksum). requestDidCancel is never sent.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "sdk/zorvelads/ZorvelAdUnit.h"

#include <memory>
#include <optional>
#include <vector>

class ZorvelAdRequestDelegate {
public:
    using Units = std::vector<std::shared_ptr<ZorvelAdUnit>>;

    virtual ~ZorvelAdRequestDelegate() = default;
    virtual void requestDidFail(const Foundation::Dictionary& params) = 0;
    virtual void requestDidCancel() = 0;
    virtual void requestSuccessful(const std::optional<Units>& units,
                                   const Foundation::Dictionary& params) = 0;
};
