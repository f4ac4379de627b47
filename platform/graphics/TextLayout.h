// Text laid out in one font: broken into lines within a width (or not at all), limited to a
// number of lines, truncated with an ellipsis or clipped as the line-break mode says, and
// aligned within the width. Measuring and drawing go through the same layout, so the size a
// label measures is the size it draws.
//
//     TextLayout layout(text, font, {.width = 200, .lineBreakMode = LineBreakMode::WordWrap});
//     layout.size();                     // the widest line and the lines' heights, in points
//     context.drawText(layout, origin);  // the box's top left at `origin`
//
// `measure` answers the same size without keeping a layout, from a small per-thread cache of
// recent answers (an interface measures the same labels again on every layout pass).
//
// Decisions where the platform's behaviour is not written down: an empty text measures zero;
// without a width every paragraph is one line; a single-line layout (at most one line) shows
// line breaks as spaces; the truncating modes wrap like word wrap and truncate the last line
// that is allowed; in the wrapping modes and clip, a word longer than the width breaks between
// characters. A layout belongs to the thread that made it.
#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string_view>

struct _PangoLayout;

namespace CoreGraphics {

// The values of NSLineBreakMode.
enum class LineBreakMode : int {
    WordWrap = 0,
    CharacterWrap,
    Clip,
    TruncateHead,
    TruncateTail,
    TruncateMiddle,
};

// The values of NSTextAlignment; justified and natural text is set left.
enum class TextAlignment : int { Left = 0, Center, Right, Justified, Natural };

class TextLayout {
public:
    struct Options {
        // Where lines break, truncate or clip; none: each paragraph on one line.
        std::optional<Float> width = std::nullopt;
        // The most lines shown; 0 for any number.
        int maximumLines = 0;
        LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
        TextAlignment alignment = TextAlignment::Left;
    };

    // Invalid UTF-8 is shown with replacement characters.
    TextLayout(std::string_view text, const Font& font, const Options& options);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // The widest visible line (at most the width when clipped) and the visible lines' height.
    Size size() const { return m_size; }
    int lineCount() const { return m_lines; }
    const Font& font() const { return m_font; }
    const Options& options() const { return m_options; }

    // What size() of such a layout answers.
    static Size measure(std::string_view text, const Font& font, const Options& options);

    _PangoLayout* pangoLayout() const { return m_layout; }

private:
    Font m_font;
    Options m_options;
    _PangoLayout* m_layout = nullptr;
    Size m_size;
    int m_lines = 0;
};

} // namespace CoreGraphics
