// The connection a harvest sends with: the data token the collector handed out at connect
// and its server time stamp (echoed as "X-Drovane-Connect-Time").
#pragma once

#include "platform/foundation/Value.h"

struct DrovaneConnectInfo {
    Foundation::Value dataToken;
    Foundation::Value serverTimestamp;
};
