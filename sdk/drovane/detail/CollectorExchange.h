// One synchronous exchange with the collector, timed, and the deflate step of the request
// body. Internal to the agent.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"

#include <memory>
#include <optional>

namespace Drovane::detail {

struct Exchange {
    std::shared_ptr<Foundation::HTTPURLResponse> response; // none after a transport error
    Foundation::ErrorPtr error;
    Foundation::Data body;
    float milliseconds = 0;
};

// Sends on the calling thread (its run loop in a private mode) and times the call.
Exchange sendExchange(const std::shared_ptr<Foundation::MutableURLRequest>& request);
// zlib stream format at the default level, in one finishing pass into a buffer that grows by
// 16 KiB; nothing when the compressor cannot start.
std::optional<Foundation::Data> deflateDocument(const Foundation::Data& input);

} // namespace Drovane::detail
