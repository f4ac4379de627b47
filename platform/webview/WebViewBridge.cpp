#include "platform/webview/WebViewBridge.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/webkit/ScriptLiteral.h"
#include "platform/webview/WebView.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace UIKit {

namespace {

constexpr std::string_view NotLoggedAgain = " (further ones on this page are not logged)";

// The value of `digits` hexadecimal digits at `at`, or -1.
long hexAt(std::string_view text, size_t at, size_t digits)
{
    if (at + digits > text.size())
        return -1;
    long value = 0;
    for (size_t i = at; i < at + digits; ++i) {
        int digit = Foundation::hexDigitValue(text[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// How many bytes the UTF-8 sequence led by `lead` has (0: no lead byte).
size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Bytes that %XX escapes gave: each UTF-8 sequence as itself, any other byte as Latin-1.
void appendBytes(std::string& out, std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        size_t length = sequenceLength(static_cast<unsigned char>(bytes[i]));
        if (length > 0 && i + length <= bytes.size() && Foundation::isValidUTF8(bytes.substr(i, length))) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            Foundation::appendUTF8(out, static_cast<unsigned char>(bytes[i]));
            ++i;
        }
    }
}

// What a page's unescape() makes of the text, with UTF-8 runs of %XX read as UTF-8. Bytes as
// written and bytes escaped read alike, so the text is UTF-8 whatever it held.
std::string unescapeScript(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::string bytes;
    std::optional<char32_t> highSurrogate;
    auto endSurrogate = [&] {
        if (highSurrogate)
            Foundation::appendUTF8(out, 0xFFFD);
        highSurrogate.reset();
    };
    for (size_t i = 0; i < text.size();) {
        long unit = text.substr(i, 2) == "%u" ? hexAt(text, i + 2, 4) : -1;
        if (unit < 0) {
            endSurrogate();
            long byte = text[i] == '%' ? hexAt(text, i + 1, 2) : -1;
            bytes += byte < 0 ? text[i] : char(byte);
            i += byte < 0 ? 1 : 3;
            continue;
        }
        i += 6;
        appendBytes(out, bytes);
        bytes.clear();
        if (unit >= 0xDC00 && unit <= 0xDFFF && highSurrogate) {
            Foundation::appendUTF8(out,
                                   0x10000 + ((*highSurrogate - 0xD800) << 10) + char32_t(unit - 0xDC00));
            highSurrogate.reset();
            continue;
        }
        endSurrogate();
        if (unit >= 0xD800 && unit <= 0xDBFF)
            highSurrogate = char32_t(unit);
        else
            Foundation::appendUTF8(out, unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : char32_t(unit));
    }
    appendBytes(out, bytes);
    endSurrogate();
    return out;
}

bool isDottedName(std::string_view name)
{
    if (name.empty() || name.front() == '.' || name.back() == '.' ||
        name.find("..") != std::string_view::npos)
        return false;
    char previous = '.';
    for (char c : name) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
        bool digit = c >= '0' && c <= '9';
        if (!(letter || digit || c == '.') || (digit && previous == '.'))
            return false;
        previous = c;
    }
    return true;
}

} // namespace

WebViewBridge::WebViewBridge(std::string owner, Form form)
    : m_owner(std::move(owner)), m_form(std::move(form)),
      m_foreignSenderLine(m_owner + ": dropped the command \"%@\" from a page other than the web view's own")
{
}

bool WebViewBridge::isCommandURL(const std::optional<Foundation::URL>& url) const
{
    if (!url || !url->scheme())
        return false;
    std::string scheme = Foundation::asciiLowercase(*url->scheme());
    if (std::none_of(m_form.schemes.begin(), m_form.schemes.end(),
                     [&](const std::string& own) { return Foundation::asciiLowercase(own) == scheme; }))
        return false;
    if (m_form.hosts.empty())
        return true;
    std::string host = url->host().value_or("");
    return std::find(m_form.hosts.begin(), m_form.hosts.end(), host) != m_form.hosts.end();
}

std::optional<std::string> WebViewBridge::nameOf(const Foundation::URL& url) const
{
    if (m_form.nameIn == NameIn::Host) {
        std::optional<std::string> host = url.host();
        if (!host || host->empty())
            return std::nullopt;
        return host;
    }
    std::string path = url.path();
    if (path.size() < 2)
        return std::nullopt;
    return path.substr(1);
}

std::optional<std::string> WebViewBridge::overBounds(const Foundation::URL& url) const
{
    size_t length = url.absoluteString().size();
    if (length <= m_form.maxLength)
        return std::nullopt;
    return Foundation::format("a command URL of %zu bytes (more than %zu)", length, m_form.maxLength);
}

std::optional<WebViewBridge::Command> WebViewBridge::read(const Foundation::URL& url) const
{
    if (!isCommandURL(url) || overBounds(url))
        return std::nullopt;
    std::optional<std::string> name = nameOf(url);
    if (!name)
        return std::nullopt;
    std::optional<Foundation::Dictionary> parameters = readQuery(url.query().value_or(""), m_form);
    if (!parameters)
        return std::nullopt;
    return Command{std::move(*name), std::move(*parameters)};
}

std::optional<Foundation::Dictionary> WebViewBridge::readQuery(std::string_view query, const Form& form)
{
    Foundation::Dictionary parameters;
    size_t pieces = 0;
    for (size_t start = 0; start < query.size();) {
        size_t end = query.find_first_of(form.separators, start);
        if (end == std::string_view::npos)
            end = query.size();
        std::string_view piece = query.substr(start, end - start);
        start = end + 1;
        if (piece.empty())
            continue;
        if (++pieces > form.maxParameters)
            return std::nullopt;
        size_t equals = piece.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string_view value = piece.substr(equals + 1);
        if (size_t second = value.find('='); second != std::string_view::npos) {
            if (form.secondEquals == SecondEquals::SkipsPiece)
                continue;
            value = value.substr(0, second);
        }
        std::optional<std::string> key = unescape(piece.substr(0, equals), form);
        std::optional<std::string> text = unescape(value, form);
        if (key && text)
            parameters.set(*key, Foundation::Value(std::move(*text)));
    }
    return parameters;
}

std::optional<std::string> WebViewBridge::unescape(std::string_view text, const Form& form)
{
    std::string spaced;
    if (form.plusIsSpace && text.find('+') != std::string_view::npos) {
        spaced = text;
        std::replace(spaced.begin(), spaced.end(), '+', ' ');
        text = spaced;
    }
    if (form.escapes == Escapes::Script)
        return unescapeScript(text);
    return Foundation::removingPercentEscapes(text);
}

WebViewBridge::Received WebViewBridge::receive(WebView& webView,
                                               const Foundation::URLRequestPtr& request) const
{
    std::optional<Foundation::URL> url = request ? request->url() : std::nullopt;
    if (!isCommandURL(url))
        return {};
    std::optional<std::string> name = nameOf(*url);
    if (!webView.isStartedByOwnMainPage(request)) {
        webView.logOncePerPage(m_owner + " foreign command",
                               Foundation::format(m_foreignSenderLine, name.value_or("").substr(0, 80)) +
                                   std::string(NotLoggedAgain));
        return {Verdict::Dropped, std::nullopt};
    }
    if (std::optional<std::string> why = overBounds(*url)) {
        webView.logOncePerPage(m_owner + " overlong command",
                               m_owner + ": dropped " + *why + std::string(NotLoggedAgain));
        return {Verdict::Dropped, std::nullopt};
    }
    if (!name)
        return {Verdict::Unnamed, std::nullopt};
    std::optional<Foundation::Dictionary> parameters = readQuery(url->query().value_or(""), m_form);
    if (!parameters) {
        webView.logOncePerPage(
            m_owner + " overlong command",
            Foundation::format("%@: dropped the command \"%@\" with more than %zu parameters", m_owner,
                               name->substr(0, 80), m_form.maxParameters) +
                std::string(NotLoggedAgain));
        return {Verdict::Dropped, std::nullopt};
    }
    return {Verdict::Command, Command{std::move(*name), std::move(*parameters)}};
}

WebViewBridge::Argument::Argument(std::string_view text) : m_script(WebKit::scriptLiteral(text)) {}

WebViewBridge::Argument::Argument(double number)
{
    if (std::isnan(number))
        m_script = "NaN";
    else if (std::isinf(number))
        m_script = number < 0 ? "-Infinity" : "Infinity";
    else if (number == std::trunc(number) && std::fabs(number) < 1e15)
        m_script = Foundation::format("%lld", static_cast<long long>(number));
    else
        m_script = Foundation::format("%.17g", number);
}

WebViewBridge::Argument::Argument(bool flag) : m_script(flag ? "true" : "false") {}

WebViewBridge::Argument WebViewBridge::Argument::json(std::string text)
{
    Argument argument;
    argument.m_script = std::move(text);
    return argument;
}

std::string WebViewBridge::callScript(std::string_view function, std::initializer_list<Argument> arguments)
{
    if (!isDottedName(function))
        Foundation::Exception::raiseInvalidArgument("not a page function's name: " +
                                                    std::string(function.substr(0, 80)));
    std::string script(function);
    script += "(";
    for (const Argument& argument : arguments) {
        if (&argument != arguments.begin())
            script += ", ";
        script += argument.script();
    }
    script += ");";
    return script;
}

WebKit::ScriptOutcome WebViewBridge::answer(WebView& webView, std::string_view function,
                                            std::initializer_list<Argument> arguments)
{
    return webView.evaluateScript(callScript(function, arguments));
}

} // namespace UIKit
