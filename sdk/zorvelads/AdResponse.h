// One answer of the ad server decoded: the bytes are checked against the AdResponse schema,
// read with libavro and turned into ZorvelAdUnit objects with their frames, layouts and event
// rules. The answer's error texts only go to the debug log.
//
//     auto units = std::make_shared<AdResponse>()->parseAdResponse(body.bytes(), body.length());
//     // nothing: the bytes are no AdResponse, or a unit or frame lacks a field
#pragma once

#include "platform/foundation/Object.h"
#include "sdk/zorvelads/ZorvelAdUnit.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class AdResponse : public Foundation::Named<AdResponse, "AdResponse"> {
public:
    using Units = std::vector<std::shared_ptr<ZorvelAdUnit>>;

    // Takes the response schema and its record schemas (parsed once per process); false, with
    // the debug line of the first that fails, when one does not parse. A later call does nothing.
    bool initSchema();
    // The units of the answer (an empty list without units); nothing when the bytes are no
    // AdResponse or a field a unit needs is missing.
    std::optional<Units> parseAdResponse(const uint8_t* bytes, size_t size);

private:
    bool m_schemaReady = false;
};
