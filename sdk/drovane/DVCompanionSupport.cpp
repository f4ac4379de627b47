#include "sdk/drovane/DVCompanionSupport.h"

void DVCompanionSupport::instrumentCompanion() {}

void DVCompanionSupport::deinstrumentCompanion() {}
