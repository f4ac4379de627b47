// The ad protocol's schema texts (namespace "com.zorvel.adServer.networking.protocol.v5"; the
// ad-log upload's "...protocol.v1"): the requests and the responses, each carrying its whole tree with every
// nested record defined where it is first used, and the stand-alone text of each nested record (the same
// fields; a datum built from either has the same binary form). Each is parsed once per process, on first use,
// and shared: a parsed schema is never changed.
#pragma once

#include "sdk/zorvelads/detail/Avro.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace ZorvelAdSchemas {

enum class Name {
    AdRequest,
    AdReportedId,
    FrequencyCapInfo,
    Location,
    AdViewContainer,
    TestAds,
    AdResponse,
    AdUnit,
    AdFrame,
    Callback,
    AdSpaceLayout,
    SdkLogRequest,
    SdkAdLog,
    SdkAdEvent,
    LogReportedId,
    SdkLogResponse,
};

const std::string& text(Name name);
// The parsed schema (empty when its text does not parse).
const Avro::Schema& schema(Name name);

// Parses the schemas in the order given; the debug line of the first that does not parse (and
// false), else the success line.
bool parseInOrder(std::initializer_list<std::pair<Name, const char*>> order, const char* success);

} // namespace ZorvelAdSchemas
