#include "platform/uikit/Font.h"

#include <array>
#include <cstdio>

namespace UIKit {

namespace {

using CoreGraphics::FontFamily;

struct Family {
    std::string_view base; // the name before the style
    std::string_view familyName;
    FontFamily face;
};

constexpr std::array kFamilies = {
    Family{"HelveticaNeue", "Helvetica Neue", FontFamily::Sans},
    Family{"Helvetica Neue", "Helvetica Neue", FontFamily::Sans},
    Family{".HelveticaNeueUI", ".Helvetica NeueUI", FontFamily::Sans},
    Family{"Helvetica", "Helvetica", FontFamily::Sans},
    Family{"Arial", "Arial", FontFamily::Sans},
    Family{"ArialMT", "Arial", FontFamily::Sans},
    Family{"Baskerville", "Baskerville", FontFamily::Serif},
    Family{"Georgia", "Georgia", FontFamily::Serif},
    Family{"Times", "Times", FontFamily::Serif},
    Family{"Times New Roman", "Times New Roman", FontFamily::Serif},
    Family{"TimesNewRomanPSMT", "Times New Roman", FontFamily::Serif},
    Family{"TimesNewRomanPS", "Times New Roman", FontFamily::Serif},
    Family{"Courier", "Courier", FontFamily::Monospace},
    Family{"Courier New", "Courier New", FontFamily::Monospace},
    Family{"CourierNewPSMT", "Courier New", FontFamily::Monospace},
    Family{"CourierNewPS", "Courier New", FontFamily::Monospace},
    Family{"Menlo", "Menlo", FontFamily::Monospace},
};

struct Style {
    std::string_view suffix; // after the "-"
    bool bold;
    bool italic;
};

constexpr std::array kStyles = {
    Style{"Regular", false, false},    Style{"Roman", false, false},      Style{"Light", false, false},
    Style{"UltraLight", false, false}, Style{"Thin", false, false},       Style{"Bold", true, false},
    Style{"BoldMT", true, false},      Style{"Medium", true, false},      Style{"CondensedBold", true, false},
    Style{"Italic", false, true},      Style{"ItalicMT", false, true},    Style{"Oblique", false, true},
    Style{"LightItalic", false, true}, Style{"BoldItalic", true, true},   Style{"BoldItalicMT", true, true},
    Style{"BoldOblique", true, true},  Style{"MediumItalic", true, true},
};

const Family* findFamily(std::string_view base)
{
    for (const Family& f : kFamilies)
        if (f.base == base)
            return &f;
    return nullptr;
}

} // namespace

std::shared_ptr<Font> Font::make(std::string_view name, std::string_view family, CoreGraphics::Font face)
{
    return std::make_shared<Font>(Key(), std::string(name), std::string(family), face);
}

Font::Font(Key, std::string fontName, std::string familyName, CoreGraphics::Font font)
    : m_fontName(std::move(fontName)), m_familyName(std::move(familyName)), m_font(font)
{
}

std::shared_ptr<Font> Font::fontWithName(std::string_view fontName, Float fontSize)
{
    std::string_view base = fontName;
    std::string_view suffix;
    const Family* family = findFamily(fontName);
    if (!family) {
        size_t dash = fontName.rfind('-');
        if (dash == std::string_view::npos)
            return nullptr;
        base = fontName.substr(0, dash);
        suffix = fontName.substr(dash + 1);
        family = findFamily(base);
        if (!family)
            return nullptr;
    }
    bool bold = false, italic = false;
    if (base.size() != fontName.size()) {
        const Style* style = nullptr;
        for (const Style& s : kStyles)
            if (s.suffix == suffix)
                style = &s;
        if (!style)
            return nullptr;
        bold = style->bold;
        italic = style->italic;
    }
    return make(fontName, family->familyName, CoreGraphics::Font(family->face, bold, italic, fontSize));
}

std::shared_ptr<Font> Font::systemFontOfSize(Float fontSize)
{
    return fontWithName(".HelveticaNeueUI", fontSize);
}

std::shared_ptr<Font> Font::boldSystemFontOfSize(Float fontSize)
{
    return fontWithName(".HelveticaNeueUI-Bold", fontSize);
}

std::shared_ptr<Font> Font::italicSystemFontOfSize(Float fontSize)
{
    return fontWithName(".HelveticaNeueUI-Italic", fontSize);
}

std::shared_ptr<Font> Font::fontWithSize(Float fontSize) const
{
    return make(m_fontName, m_familyName, m_font.withSize(fontSize));
}

bool Font::isEqual(const Foundation::Object& other) const
{
    auto* font = dynamic_cast<const Font*>(&other);
    return font && font->m_fontName == m_fontName && font->pointSize() == pointSize();
}

std::string Font::description() const
{
    char text[64];
    std::snprintf(text, sizeof text, "<UIFont: %p> ", static_cast<const void*>(this));
    char size[32];
    std::snprintf(size, sizeof size, " %gpt", pointSize());
    return text + m_fontName + size;
}

} // namespace UIKit
