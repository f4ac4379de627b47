#include "toolkit/categories/NSStringHTMLEntityAdditions.h"

#include "platform/foundation/String.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

using Entity = HTMLEscapeMap;

// The special characters of HTML 4.01 and "&apos;", by unit.
constexpr std::array<Entity, 33> htmlEntities{{
    {"&quot;", 34},     {"&amp;", 38},      {"&apos;", 39},     {"&lt;", 60},       {"&gt;", 62},
    {"&OElig;", 338},   {"&oelig;", 339},   {"&Scaron;", 352},  {"&scaron;", 353},  {"&Yuml;", 376},
    {"&circ;", 710},    {"&tilde;", 732},   {"&ensp;", 8194},   {"&emsp;", 8195},   {"&thinsp;", 8201},
    {"&zwnj;", 8204},   {"&zwj;", 8205},    {"&lrm;", 8206},    {"&rlm;", 8207},    {"&ndash;", 8211},
    {"&mdash;", 8212},  {"&lsquo;", 8216},  {"&rsquo;", 8217},  {"&sbquo;", 8218},  {"&ldquo;", 8220},
    {"&rdquo;", 8221},  {"&bdquo;", 8222},  {"&dagger;", 8224}, {"&Dagger;", 8225}, {"&permil;", 8240},
    {"&lsaquo;", 8249}, {"&rsaquo;", 8250}, {"&euro;", 8364},
}};

// The Latin-1 set of HTML 4.01: one name per unit from 160 to 255.
constexpr std::array<const char*, 96> latin1Names{
    "&nbsp;",   "&iexcl;",  "&cent;",   "&pound;",  "&curren;", "&yen;",    "&brvbar;", "&sect;",
    "&uml;",    "&copy;",   "&ordf;",   "&laquo;",  "&not;",    "&shy;",    "&reg;",    "&macr;",
    "&deg;",    "&plusmn;", "&sup2;",   "&sup3;",   "&acute;",  "&micro;",  "&para;",   "&middot;",
    "&cedil;",  "&sup1;",   "&ordm;",   "&raquo;",  "&frac14;", "&frac12;", "&frac34;", "&iquest;",
    "&Agrave;", "&Aacute;", "&Acirc;",  "&Atilde;", "&Auml;",   "&Aring;",  "&AElig;",  "&Ccedil;",
    "&Egrave;", "&Eacute;", "&Ecirc;",  "&Euml;",   "&Igrave;", "&Iacute;", "&Icirc;",  "&Iuml;",
    "&ETH;",    "&Ntilde;", "&Ograve;", "&Oacute;", "&Ocirc;",  "&Otilde;", "&Ouml;",   "&times;",
    "&Oslash;", "&Ugrave;", "&Uacute;", "&Ucirc;",  "&Uuml;",   "&Yacute;", "&THORN;",  "&szlig;",
    "&agrave;", "&aacute;", "&acirc;",  "&atilde;", "&auml;",   "&aring;",  "&aelig;",  "&ccedil;",
    "&egrave;", "&eacute;", "&ecirc;",  "&euml;",   "&igrave;", "&iacute;", "&icirc;",  "&iuml;",
    "&eth;",    "&ntilde;", "&ograve;", "&oacute;", "&ocirc;",  "&otilde;", "&ouml;",   "&divide;",
    "&oslash;", "&ugrave;", "&uacute;", "&ucirc;",  "&uuml;",   "&yacute;", "&thorn;",  "&yuml;",
};

// The symbol set of HTML 4.01.
constexpr std::array<Entity, 124> symbolEntities{{
    {"&fnof;", 402},     {"&Alpha;", 913},   {"&Beta;", 914},    {"&Gamma;", 915},    {"&Delta;", 916},
    {"&Epsilon;", 917},  {"&Zeta;", 918},    {"&Eta;", 919},     {"&Theta;", 920},    {"&Iota;", 921},
    {"&Kappa;", 922},    {"&Lambda;", 923},  {"&Mu;", 924},      {"&Nu;", 925},       {"&Xi;", 926},
    {"&Omicron;", 927},  {"&Pi;", 928},      {"&Rho;", 929},     {"&Sigma;", 931},    {"&Tau;", 932},
    {"&Upsilon;", 933},  {"&Phi;", 934},     {"&Chi;", 935},     {"&Psi;", 936},      {"&Omega;", 937},
    {"&alpha;", 945},    {"&beta;", 946},    {"&gamma;", 947},   {"&delta;", 948},    {"&epsilon;", 949},
    {"&zeta;", 950},     {"&eta;", 951},     {"&theta;", 952},   {"&iota;", 953},     {"&kappa;", 954},
    {"&lambda;", 955},   {"&mu;", 956},      {"&nu;", 957},      {"&xi;", 958},       {"&omicron;", 959},
    {"&pi;", 960},       {"&rho;", 961},     {"&sigmaf;", 962},  {"&sigma;", 963},    {"&tau;", 964},
    {"&upsilon;", 965},  {"&phi;", 966},     {"&chi;", 967},     {"&psi;", 968},      {"&omega;", 969},
    {"&thetasym;", 977}, {"&upsih;", 978},   {"&piv;", 982},     {"&bull;", 8226},    {"&hellip;", 8230},
    {"&prime;", 8242},   {"&Prime;", 8243},  {"&oline;", 8254},  {"&frasl;", 8260},   {"&weierp;", 8472},
    {"&image;", 8465},   {"&real;", 8476},   {"&trade;", 8482},  {"&alefsym;", 8501}, {"&larr;", 8592},
    {"&uarr;", 8593},    {"&rarr;", 8594},   {"&darr;", 8595},   {"&harr;", 8596},    {"&crarr;", 8629},
    {"&lArr;", 8656},    {"&uArr;", 8657},   {"&rArr;", 8658},   {"&dArr;", 8659},    {"&hArr;", 8660},
    {"&forall;", 8704},  {"&part;", 8706},   {"&exist;", 8707},  {"&empty;", 8709},   {"&nabla;", 8711},
    {"&isin;", 8712},    {"&notin;", 8713},  {"&ni;", 8715},     {"&prod;", 8719},    {"&sum;", 8721},
    {"&minus;", 8722},   {"&lowast;", 8727}, {"&radic;", 8730},  {"&prop;", 8733},    {"&infin;", 8734},
    {"&ang;", 8736},     {"&and;", 8743},    {"&or;", 8744},     {"&cap;", 8745},     {"&cup;", 8746},
    {"&int;", 8747},     {"&there4;", 8756}, {"&sim;", 8764},    {"&cong;", 8773},    {"&asymp;", 8776},
    {"&ne;", 8800},      {"&equiv;", 8801},  {"&le;", 8804},     {"&ge;", 8805},      {"&sub;", 8834},
    {"&sup;", 8835},     {"&nsub;", 8836},   {"&sube;", 8838},   {"&supe;", 8839},    {"&oplus;", 8853},
    {"&otimes;", 8855},  {"&perp;", 8869},   {"&sdot;", 8901},   {"&lceil;", 8968},   {"&rceil;", 8969},
    {"&lfloor;", 8970},  {"&rfloor;", 8971}, {"&lang;", 9001},   {"&rang;", 9002},    {"&loz;", 9674},
    {"&spades;", 9824},  {"&clubs;", 9827},  {"&hearts;", 9829}, {"&diams;", 9830},
}};

constexpr bool byUnit(const Entity& a, const Entity& b)
{
    return a.uchar < b.uchar;
}

// Every named reference of HTML 4.01 and "&apos;", sorted by unit at compile time.
constexpr std::array<Entity, 253> asciiEntities = [] {
    std::array<Entity, 253> table{};
    size_t n = 0;
    for (const Entity& e : htmlEntities)
        table[n++] = e;
    for (size_t i = 0; i < latin1Names.size(); ++i)
        table[n++] = {latin1Names[i], char16_t(160 + i)};
    for (const Entity& e : symbolEntities)
        table[n++] = e;
    std::sort(table.begin(), table.end(), byUnit);
    return table;
}();

static_assert(std::is_sorted(htmlEntities.begin(), htmlEntities.end(), byUnit));
static_assert(std::adjacent_find(asciiEntities.begin(), asciiEntities.end(),
                                 [](auto& a, auto& b) { return a.uchar == b.uchar; }) == asciiEntities.end());

void appendUnits(std::u16string& out, std::string_view ascii)
{
    out.append(ascii.begin(), ascii.end());
}

bool isDecimalDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(char16_t c)
{
    return isDecimalDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The value of the digits, or nothing when there are none, one is not a digit of the base,
// or the value leaves the range of units a reference may name.
std::optional<char16_t> numericValue(std::u16string_view digits, int base)
{
    if (digits.empty())
        return std::nullopt;
    unsigned long value = 0;
    for (char16_t c : digits) {
        if (base == 16 ? !isHexDigit(c) : !isDecimalDigit(c))
            return std::nullopt;
        int digit = isDecimalDigit(c) ? c - u'0' : (c | 0x20) - u'a' + 10;
        value = value * base + digit;
        if (value > 0xFFFE)
            return std::nullopt;
    }
    if (value < 1)
        return std::nullopt;
    return char16_t(value);
}

// The unit a candidate "&...;" stands for, if it is one the text may be unescaped from.
std::optional<char16_t> unitOfReference(std::u16string_view candidate)
{
    if (candidate.size() < 4 || candidate.size() > 10)
        return std::nullopt;
    if (candidate[1] != u'#') {
        for (const Entity& e : asciiEntities) {
            std::string_view name = e.escapeSequence;
            if (name.size() == candidate.size() && std::equal(name.begin(), name.end(), candidate.begin()))
                return e.uchar;
        }
        return std::nullopt;
    }
    std::u16string_view digits = candidate.substr(2, candidate.size() - 3);
    if (!digits.empty() && (digits[0] == u'x' || digits[0] == u'X'))
        return numericValue(digits.substr(1), 16);
    return numericValue(digits, 10);
}

} // namespace

std::span<const HTMLEscapeMap> NSStringHTMLEntityAdditions::htmlEscapeMap()
{
    return htmlEntities;
}

std::span<const HTMLEscapeMap> NSStringHTMLEntityAdditions::asciiHTMLEscapeMap()
{
    return asciiEntities;
}

std::string NSStringHTMLEntityAdditions::ent_stringByEscapingHTMLUsingTable(
    std::string_view text, std::span<const HTMLEscapeMap> table, bool escapingUnicode)
{
    if (text.empty())
        return std::string(text);
    std::u16string units = Foundation::toUTF16(text);
    std::u16string out;
    out.reserve(units.size());
    for (char16_t unit : units) {
        auto hit = std::lower_bound(table.begin(), table.end(), Entity{nullptr, unit}, byUnit);
        if (hit != table.end() && hit->uchar == unit)
            appendUnits(out, hit->escapeSequence);
        else if (escapingUnicode && unit >= 128)
            appendUnits(out, "&#" + std::to_string(unsigned(unit)) + ";");
        else
            out += unit;
    }
    return Foundation::fromUTF16(out);
}

std::string NSStringHTMLEntityAdditions::ent_stringByEscapingForHTML(std::string_view text)
{
    return ent_stringByEscapingHTMLUsingTable(text, htmlEscapeMap(), false);
}

std::string NSStringHTMLEntityAdditions::ent_stringByEscapingForAsciiHTML(std::string_view text)
{
    return ent_stringByEscapingHTMLUsingTable(text, asciiHTMLEscapeMap(), true);
}

std::string NSStringHTMLEntityAdditions::ent_stringByUnescapingFromHTML(std::string_view text)
{
    if (text.find('&') == std::string_view::npos)
        return std::string(text);
    std::u16string units = Foundation::toUTF16(text);
    // From the last "&" to the first, so a replacement never moves a position still to visit;
    // a candidate's ";" lies before the "&" visited previously.
    size_t limit = units.size();
    size_t searchFrom = units.size();
    while (searchFrom > 0) {
        size_t amp = units.rfind(u'&', searchFrom - 1);
        if (amp == std::u16string::npos)
            break;
        size_t semicolon = units.find(u';', amp + 1);
        if (semicolon != std::u16string::npos && semicolon < limit) {
            std::u16string_view candidate(units.data() + amp, semicolon - amp + 1);
            if (auto unit = unitOfReference(candidate))
                units.replace(amp, candidate.size(), 1, *unit);
        }
        limit = amp;
        searchFrom = amp;
    }
    return Foundation::fromUTF16(units);
}
