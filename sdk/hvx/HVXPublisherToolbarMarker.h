// The one URL that stands for "open the publisher toolbar" between the creative-information
// dialog of an ad web view and that web view's delegate. It is compared as a whole text; no ad
// page loads it on its own, and a page that asks for it is refused (only the dialog's own
// button opens the toolbar, so a creative cannot send its page's HTML out through it).
#pragma once

inline constexpr const char* HVXPublisherToolbarMarkerURL = "publisherToolbar://toolbar.invalid/open";
