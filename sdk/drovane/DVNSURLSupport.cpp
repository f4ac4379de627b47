#include "sdk/drovane/DVNSURLSupport.h"

void DVNSURLSupport::instrumentNSURLConnection() {}

void DVNSURLSupport::deinstrumentNSURLConnection() {}
