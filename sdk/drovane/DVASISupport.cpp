#include "sdk/drovane/DVASISupport.h"

void DVASISupport::instrumentHttp() {}

void DVASISupport::deinstrumentHttp() {}
