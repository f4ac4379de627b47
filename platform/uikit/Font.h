// UIFont: a font by the platform's name and a size in points, mapped onto the pinned DejaVu
// set (CoreGraphics::Font). The Helvetica and Arial names and the system font are DejaVu Sans,
// the serif names (Baskerville, Georgia, Times) DejaVu Serif, Courier and Menlo DejaVu Sans
// Mono; a "-Bold" or "-Medium" style is bold, "-Italic" or "-Oblique" oblique. A name outside
// the table answers no font, as the platform does for a font it does not have.
//
//     auto title = UIKit::Font::fontWithName("HelveticaNeue-Bold", 15);
//     UIKit::sizeWithFont(text, *title);
#pragma once

#include "platform/foundation/Object.h"
#include "platform/graphics/Font.h"

#include <memory>
#include <string>
#include <string_view>

namespace UIKit {

using Float = CoreGraphics::Float;

class Font : public Foundation::Named<Font, "UIFont"> {
    class Key {
        friend class Font;
        Key() = default;
    };

public:
    static std::shared_ptr<Font> fontWithName(std::string_view fontName, Float fontSize);
    static std::shared_ptr<Font> systemFontOfSize(Float fontSize);
    static std::shared_ptr<Font> boldSystemFontOfSize(Float fontSize);
    static std::shared_ptr<Font> italicSystemFontOfSize(Float fontSize);
    static Float systemFontSize() { return 14; }
    static Float smallSystemFontSize() { return 12; }
    static Float labelFontSize() { return 17; }
    static Float buttonFontSize() { return 18; }

    Font(Key, std::string fontName, std::string familyName, CoreGraphics::Font font);

    std::shared_ptr<Font> fontWithSize(Float fontSize) const;

    const std::string& fontName() const { return m_fontName; }
    const std::string& familyName() const { return m_familyName; }
    Float pointSize() const { return m_font.pointSize(); }
    Float ascender() const { return m_font.ascender(); }
    // Negative: below the baseline.
    Float descender() const { return m_font.descender(); }
    Float lineHeight() const { return m_font.lineHeight(); }
    Float capHeight() const { return m_font.capHeight(); }
    Float xHeight() const { return m_font.xHeight(); }

    // The face text is measured and drawn in.
    const CoreGraphics::Font& cgFont() const { return m_font; }

    // Equal fonts have the same name and size.
    bool isEqual(const Foundation::Object& other) const override;
    // "<UIFont: 0x...> HelveticaNeue-Bold 15pt".
    std::string description() const override;

private:
    static std::shared_ptr<Font> make(std::string_view name, std::string_view family,
                                      CoreGraphics::Font face);

    std::string m_fontName;
    std::string m_familyName;
    CoreGraphics::Font m_font;
};

} // namespace UIKit
