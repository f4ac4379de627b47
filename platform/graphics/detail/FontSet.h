// The one font set every text measurement and drawing uses: the DejaVu files of Debian's
// fonts-dejavu-core, through a private fontconfig configuration that reads neither the user's
// nor the system's settings, so text metrics never depend on the machine. Oblique styles are
// made by slanting the upright faces (the package has no oblique files).
//
// Pango objects are not shared between threads: each thread gets its own font map and context
// on the one configuration, set to 72 dpi (a point is a Pango pixel) without hinting or glyph
// position rounding, so layouts measure the same at every drawing scale.
#pragma once

#include <pango/pango.h>

struct _FcConfig;

namespace CoreGraphics::detail {

_FcConfig* fontConfig();
// This thread's.
PangoFontMap* pangoFontMap();
PangoContext* pangoContext();

} // namespace CoreGraphics::detail
