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
// that is allowed; in tail truncation that line ends in "…" whenever text is left out after
// it, the rest of its paragraph or later paragraphs (empty ones leave nothing out); in the
// wrapping modes and clip, a word longer than the width breaks between characters. A layout
// belongs to the thread that made it.
//
// Long texts: a layout lays out only what its box can show, so a megabyte of text costs what
// a screenful does. No glyph of the pinned fonts advances less than a tenth of the size, so a
// line holds at most width / (size / 16) characters that advance (a sixteenth leaves room for
// kerning); the text is cut where a line beyond the last one shown would begin, at that
// density, so every line shown (and where an ellipsis falls) is what the whole text gives.
// Characters that draw nothing (marks, format and control characters, tabs) count only past
// 32 in a row. Truncation at the head or in the middle also keeps the end of the paragraph the
// cut falls in. Whatever the box, at most MaximumCharacters characters are laid out: a text
// cut there ends in "…" (that limit alone bounds a line without a width or a text without a
// line limit).
#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string_view>

namespace CoreGraphics {

namespace detail {
struct TextLayoutAccess;
}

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

    // The most characters that advance a layout ever lays out: over eight pages of text.
    static constexpr size_t MaximumCharacters = 16384;
    // What is laid out (valid UTF-8): the text, or the part of a long one that can show.
    std::string_view laidOutText() const;
    // Whether text is left out behind an ellipsis ("…").
    bool isTruncated() const { return m_truncated; }

private:
    // The drawing code (detail/TextDrawing.h) reads the laid-out text.
    friend struct detail::TextLayoutAccess;
    // The text shaper's layout, which only the .cpp knows.
    struct Shaped;

    Font m_font;
    Options m_options;
    // None for an empty text. Shared with the thread's recent layouts of the same text.
    std::shared_ptr<const Shaped> m_shaped;
    Size m_size;
    int m_lines = 0;
    bool m_truncated = false;
};

} // namespace CoreGraphics
