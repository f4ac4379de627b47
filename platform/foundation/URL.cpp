#include "platform/foundation/URL.h"

#include "platform/foundation/Path.h"
#include "platform/foundation/String.h"

#include <filesystem>
#include <system_error>

namespace Foundation {

namespace {

// The five parts of a URL reference (RFC 3986 section 3), as written.
struct Reference {
    std::optional<std::string> scheme;
    std::optional<std::string> authority;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

struct Authority {
    std::optional<std::string> userInfo;
    std::string host;
    std::optional<int> port;
};

constexpr std::string_view kPathCharacters = "-._~!$&'()*+,=:@/";

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Unreserved, reserved and "%": what may appear in URL text unescaped.
bool isURLCharacter(char c)
{
    static constexpr std::string_view others = "-._~:/?#[]@!$&'()*+,;=";
    return isAlpha(c) || isDigit(c) || others.find(c) != std::string_view::npos;
}

bool hasBracket(std::string_view text)
{
    return text.find_first_of("[]") != std::string_view::npos;
}

std::optional<Reference> parseReference(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            if (i + 2 >= text.size() || hexDigitValue(text[i + 1]) < 0 || hexDigitValue(text[i + 2]) < 0)
                return std::nullopt;
            i += 2;
        } else if (!isURLCharacter(text[i])) {
            return std::nullopt;
        }
    }
    Reference ref;
    std::string_view rest = text;
    if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
        ref.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
        if (ref.fragment->find('#') != std::string::npos)
            return std::nullopt;
    }
    if (size_t question = rest.find('?'); question != std::string_view::npos) {
        ref.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (size_t colon = rest.find(':'); colon != std::string_view::npos && colon > 0 && isAlpha(rest[0])) {
        bool valid = true;
        for (char c : rest.substr(1, colon - 1))
            valid = valid && (isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.');
        if (valid) {
            ref.scheme = std::string(rest.substr(0, colon));
            rest = rest.substr(colon + 1);
        }
    }
    if (rest.starts_with("//")) {
        size_t slash = rest.find('/', 2);
        ref.authority = std::string(rest.substr(2, slash == std::string_view::npos ? slash : slash - 2));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    ref.path = std::string(rest);
    if (hasBracket(ref.path) || (ref.query && hasBracket(*ref.query)) ||
        (ref.fragment && hasBracket(*ref.fragment)))
        return std::nullopt;
    return ref;
}

std::optional<Authority> parseAuthority(std::string_view text)
{
    Authority authority;
    if (size_t at = text.rfind('@'); at != std::string_view::npos) {
        authority.userInfo = std::string(text.substr(0, at));
        if (hasBracket(*authority.userInfo))
            return std::nullopt;
        text = text.substr(at + 1);
    }
    std::optional<std::string_view> portText;
    if (text.starts_with('[')) {
        size_t close = text.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        authority.host = std::string(text.substr(1, close - 1));
        std::string_view after = text.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return std::nullopt;
            portText = after.substr(1);
        }
        if (hasBracket(authority.host))
            return std::nullopt;
    } else {
        size_t colon = text.find(':');
        authority.host = std::string(text.substr(0, colon));
        if (colon != std::string_view::npos)
            portText = text.substr(colon + 1);
        if (hasBracket(authority.host))
            return std::nullopt;
    }
    if (portText && !portText->empty()) {
        if (portText->size() > 9)
            return std::nullopt;
        int port = 0;
        for (char c : *portText) {
            if (!isDigit(c))
                return std::nullopt;
            port = port * 10 + (c - '0');
        }
        authority.port = port;
    }
    return authority;
}

// RFC 3986 section 5.2.4.
std::string removeDotSegments(std::string_view input)
{
    std::string output;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./") || input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            size_t slash = output.rfind('/');
            output.erase(slash == std::string::npos ? 0 : slash);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            size_t next = input.find('/', input.front() == '/' ? 1 : 0);
            if (next == std::string_view::npos)
                next = input.size();
            output += input.substr(0, next);
            input.remove_prefix(next);
        }
    }
    return output;
}

// RFC 3986 section 5.2.3.
std::string mergePaths(const Reference& base, const std::string& path)
{
    if (base.authority && base.path.empty())
        return "/" + path;
    size_t slash = base.path.rfind('/');
    return slash == std::string::npos ? path : base.path.substr(0, slash + 1) + path;
}

// RFC 3986 section 5.2.2 (strict: a reference with a scheme is taken as it is).
Reference resolve(const Reference& base, const Reference& ref)
{
    Reference target;
    target.fragment = ref.fragment;
    if (ref.scheme) {
        target.scheme = ref.scheme;
        target.authority = ref.authority;
        target.path = removeDotSegments(ref.path);
        target.query = ref.query;
        return target;
    }
    target.scheme = base.scheme;
    if (ref.authority) {
        target.authority = ref.authority;
        target.path = removeDotSegments(ref.path);
        target.query = ref.query;
        return target;
    }
    target.authority = base.authority;
    if (ref.path.empty()) {
        target.path = base.path;
        target.query = ref.query ? ref.query : base.query;
    } else {
        target.path = removeDotSegments(ref.path.front() == '/' ? ref.path : mergePaths(base, ref.path));
        target.query = ref.query;
    }
    return target;
}

// RFC 3986 section 5.3.
std::string recompose(const Reference& ref)
{
    std::string text;
    if (ref.scheme)
        text += *ref.scheme + ":";
    if (ref.authority)
        text += "//" + *ref.authority;
    text += ref.path;
    if (ref.query)
        text += "?" + *ref.query;
    if (ref.fragment)
        text += "#" + *ref.fragment;
    return text;
}

std::string decoded(const std::string& text)
{
    return removingPercentEscapes(text).value_or(text);
}

std::string escapedPath(std::string_view path)
{
    return percentEscape(path, kPathCharacters);
}

// A relative path is taken from the current folder.
std::string absoluteFilePath(std::string_view path)
{
    if (path.starts_with('/'))
        return std::string(path);
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).string();
    return path.empty() ? folder : folder + "/" + std::string(path);
}

} // namespace

std::optional<URL> URL::fromString(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    return make(text, nullptr);
}

std::optional<URL> URL::fromString(std::string_view text, const URL& base)
{
    return make(text, std::make_shared<const URL>(base));
}

std::optional<URL> URL::make(std::string_view text, std::shared_ptr<const URL> base)
{
    std::optional<Reference> ref = parseReference(text);
    if (!ref)
        return std::nullopt;
    auto parts = std::make_shared<Parts>();
    parts->relative = std::string(text);
    if (base) {
        // The base's absolute text parsed before, so it parses again.
        *ref = resolve(*parseReference(base->absoluteString()), *ref);
        parts->absolute = recompose(*ref);
    } else {
        parts->absolute = parts->relative;
    }
    parts->base = std::move(base);
    if (ref->authority) {
        std::optional<Authority> authority = parseAuthority(*ref->authority);
        if (!authority)
            return std::nullopt;
        parts->userInfo = std::move(authority->userInfo);
        if (!authority->host.empty())
            parts->host = std::move(authority->host);
        parts->port = authority->port;
    }
    parts->scheme = std::move(ref->scheme);
    parts->authority = std::move(ref->authority);
    parts->path = std::move(ref->path);
    parts->query = std::move(ref->query);
    parts->fragment = std::move(ref->fragment);
    return URL(std::move(parts));
}

URL URL::fileURLWithPath(std::string_view path)
{
    std::error_code error;
    return fileURLWithPath(path, path.ends_with('/') ||
                                     std::filesystem::is_directory(absoluteFilePath(path), error));
}

URL URL::fileURLWithPath(std::string_view path, bool isDirectory)
{
    std::string absolute = absoluteFilePath(path);
    if (isDirectory && !absolute.ends_with('/'))
        absolute += '/';
    return *make("file://" + escapedPath(absolute), nullptr);
}

std::string URL::absoluteStringWithoutUserInfo() const
{
    std::string text = m_parts->absolute;
    if (m_parts->userInfo)
        if (size_t at = text.find("//" + *m_parts->userInfo + "@"); at != std::string::npos)
            text.erase(at + 2, m_parts->userInfo->size() + 1);
    return text;
}

std::string URL::stringWithoutUserInfo(std::string_view text)
{
    std::optional<URL> url = fromString(text);
    return url ? url->absoluteStringWithoutUserInfo() : std::string(text);
}

std::string URL::description() const
{
    return m_parts->base ? m_parts->relative + " -- " + m_parts->base->description() : m_parts->relative;
}

URL URL::absoluteURL() const
{
    return m_parts->base ? *make(m_parts->absolute, nullptr) : *this;
}

URL URL::standardizedURL() const
{
    if (!m_parts->authority && !m_parts->path.starts_with('/'))
        return absoluteURL();
    return withRawPath(removeDotSegments(m_parts->path));
}

std::optional<std::string> URL::user() const
{
    if (!m_parts->userInfo)
        return std::nullopt;
    return decoded(m_parts->userInfo->substr(0, m_parts->userInfo->find(':')));
}

std::optional<std::string> URL::password() const
{
    size_t colon = m_parts->userInfo ? m_parts->userInfo->find(':') : std::string::npos;
    if (colon == std::string::npos)
        return std::nullopt;
    return decoded(m_parts->userInfo->substr(colon + 1));
}

std::optional<std::string> URL::host() const
{
    if (!m_parts->host)
        return std::nullopt;
    return decoded(*m_parts->host);
}

std::string URL::path() const
{
    // An opaque URL ("mailto:someone") has no path.
    if (m_parts->scheme && !m_parts->authority && !m_parts->path.starts_with('/'))
        return {};
    std::string path = decoded(percentEncodedPath());
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string URL::percentEncodedPath() const
{
    return m_parts->path.substr(0, m_parts->path.find(';'));
}

std::optional<std::string> URL::parameterString() const
{
    size_t semicolon = m_parts->path.find(';');
    if (semicolon == std::string::npos)
        return std::nullopt;
    return m_parts->path.substr(semicolon + 1);
}

std::string URL::resourceSpecifier() const
{
    return m_parts->scheme ? m_parts->absolute.substr(m_parts->scheme->size() + 1) : m_parts->absolute;
}

std::string URL::lastPathComponent() const
{
    return Foundation::lastPathComponent(path());
}

std::string URL::pathExtension() const
{
    return Foundation::pathExtension(path());
}

std::vector<std::string> URL::pathComponents() const
{
    return Foundation::pathComponents(path());
}

bool URL::isFileURL() const
{
    return m_parts->scheme && equalIgnoringCase(*m_parts->scheme, "file");
}

URL URL::withRawPath(const std::string& rawPath) const
{
    Reference ref{m_parts->scheme, m_parts->authority, rawPath, m_parts->query, m_parts->fragment};
    if (ref.authority && !ref.path.empty() && !ref.path.starts_with('/'))
        ref.path = "/" + ref.path;
    return *make(recompose(ref), nullptr);
}

URL URL::URLByAppendingPathComponent(std::string_view component, bool isDirectory) const
{
    std::string path = m_parts->path;
    if (!path.empty() && !path.ends_with('/'))
        path += '/';
    std::string escaped = escapedPath(component);
    path += path.ends_with('/') && escaped.starts_with('/') ? escaped.substr(1) : escaped;
    if (isDirectory && !path.ends_with('/'))
        path += '/';
    return withRawPath(path);
}

URL URL::URLByDeletingLastPathComponent() const
{
    std::string path = m_parts->path;
    if (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        path.erase(slash + 1);
    else if (!path.empty())
        path = "./";
    return withRawPath(path);
}

URL URL::URLByAppendingPathExtension(std::string_view extension) const
{
    std::string path = m_parts->path;
    if (path.empty() || path == "/")
        return absoluteURL();
    bool directory = path.ends_with('/');
    if (directory)
        path.pop_back();
    path.append(".").append(escapedPath(extension));
    if (directory)
        path += '/';
    return withRawPath(path);
}

} // namespace Foundation
