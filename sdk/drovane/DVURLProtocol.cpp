#include "sdk/drovane/DVURLProtocol.h"

void DVURLProtocol::registerWithURLLoading() {}

void DVURLProtocol::unregisterFromURLLoading() {}
