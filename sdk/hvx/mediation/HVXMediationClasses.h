// Registers the mediation adapters the SDK carries (by name, as the adapter protocol's
// conformers the waterfall may create), hands the request its list of adapter names, scans
// that list among the session's early activities, and installs the slot's mediation glue.
// The SDK's request class calls it once before the first request; calling it again does
// nothing.
#pragma once

void registerMediationClasses();
