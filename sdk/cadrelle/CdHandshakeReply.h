// The client handshake's reply, read into a plain result. The registration endpoint answers an
// XML document whose root "handShake" carries status="OK" and holds the client id ("cid"), the
// client user id ("cuid") and, for each fallback adapter, an element named after it holding
// its new value ("true" or "false"):
//
//     <handShake status="OK"><cid>...</cid><cuid>...</cuid><iAd>false</iAd></handShake>
//
// The reply is read with the platform's event-driven XML reader. An element's text is the text
// from its start tag to the next end tag; any status but exactly "OK" stops the reading.
// The result is whole or nothing: it is `ok` only when the document was read to its end and a
// "handShake" element closed, and only then does it carry what the reply held, so a refused or
// broken reply leaves the controller's client ids and adapters as they were.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

struct CdHandshakeReply {
    bool ok = false;
    // The ids the reply held, each only when its element was present.
    std::optional<std::string> cid;
    std::optional<std::string> cuid;
    // The adapters given to read(), each with the value the reply gave it, if any.
    Foundation::Dictionary adapters;

    // `adapters` maps each adapter's name to its current value; other elements are ignored.
    static CdHandshakeReply read(const Foundation::Data& reply, const Foundation::Dictionary& adapters);
};
