// A URL as the platform's URL objects hold it: the text as given (relativeString),
// optionally relative to a base URL, and its components read from the absolute form. Text
// is parsed by RFC 3986 and refused where the platform refuses it: characters that must be
// escaped (spaces, quotes, "<>\^`{|}", non-ASCII, controls), a "%" without two hex digits,
// a second "#", brackets outside an IPv6 host, a port that is not digits. Relative
// references resolve against the base as RFC 3986 section 5.2 says, "." and ".."
// segments included.
//
// Components come back as the platform answers them: the host, user and password
// percent-decoded and without brackets; path() decoded, without a trailing slash and
// without the ";parameters" of its last part; query and fragment as written; the text
// itself is never rewritten (the host keeps its case). Absent components are nothing,
// as the platform's nil. Two URLs are equal when their absolute texts are.
//
// A small value: copy it freely. Copies share one immutable block of parsed text, so a copy
// (and a move, which is a copy) costs a reference count.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Foundation {

class URL {
public:
    // Nothing for text the platform would refuse, and for the empty text.
    static std::optional<URL> fromString(std::string_view text);
    // The text as a reference relative to `base` (the empty text stands for the base).
    static std::optional<URL> fromString(std::string_view text, const URL& base);
    // "file:///..." with the path escaped; a relative path is taken from the current
    // folder. A path ending in "/" or naming an existing folder gets a trailing slash.
    static URL fileURLWithPath(std::string_view path);
    static URL fileURLWithPath(std::string_view path, bool isDirectory);

    const std::string& absoluteString() const { return m_parts->absolute; }
    const std::string& relativeString() const { return m_parts->relative; }
    // The absolute text with the user part of its authority ("user:password@") left out: what
    // a line a person reads shows of the address, so a password in it never shows.
    std::string absoluteStringWithoutUserInfo() const;
    // The same of a text, which comes back as it is when it is no URL.
    static std::string stringWithoutUserInfo(std::string_view text);
    // "relative -- base" for a relative URL, as the platform describes it.
    std::string description() const;
    const URL* baseURL() const { return m_parts->base.get(); }
    URL absoluteURL() const;
    // The absolute URL with "." and ".." segments removed from its path.
    URL standardizedURL() const;

    const std::optional<std::string>& scheme() const { return m_parts->scheme; }
    std::optional<std::string> user() const;
    std::optional<std::string> password() const;
    std::optional<std::string> host() const;
    std::optional<int> port() const { return m_parts->port; }
    // Decoded; "" when the URL has none, "/" for the root, no trailing slash otherwise.
    std::string path() const;
    // As written (percent escapes kept), without the parameter string.
    std::string percentEncodedPath() const;
    std::optional<std::string> parameterString() const;
    const std::optional<std::string>& query() const { return m_parts->query; }
    const std::optional<std::string>& fragment() const { return m_parts->fragment; }
    // Everything after "scheme:" (the whole text when there is no scheme).
    std::string resourceSpecifier() const;

    std::string lastPathComponent() const;
    std::string pathExtension() const;
    std::vector<std::string> pathComponents() const;
    bool isFileURL() const;

    // The component is escaped as a path part; query and fragment stay.
    URL URLByAppendingPathComponent(std::string_view component, bool isDirectory = false) const;
    URL URLByDeletingLastPathComponent() const;
    URL URLByAppendingPathExtension(std::string_view extension) const;

    bool operator==(const URL& other) const
    {
        return m_parts == other.m_parts || m_parts->absolute == other.m_parts->absolute;
    }

    // Copies only: a moved-from URL keeps its parts, so it stays usable.
    URL(const URL&) = default;
    URL& operator=(const URL&) = default;

private:
    struct Parts {
        std::string relative;
        std::shared_ptr<const URL> base;
        std::string absolute;
        // Components of the absolute text, as written.
        std::optional<std::string> scheme;
        std::optional<std::string> authority;
        std::optional<std::string> userInfo;
        std::optional<std::string> host;
        std::optional<int> port;
        std::string path;
        std::optional<std::string> query;
        std::optional<std::string> fragment;
    };

    explicit URL(std::shared_ptr<const Parts> parts) : m_parts(std::move(parts)) {}
    static std::optional<URL> make(std::string_view text, std::shared_ptr<const URL> base);
    // The absolute URL with its raw path replaced (query and fragment kept).
    URL withRawPath(const std::string& rawPath) const;

    std::shared_ptr<const Parts> m_parts; // never null
};

} // namespace Foundation

template <> struct std::hash<Foundation::URL> {
    size_t operator()(const Foundation::URL& url) const noexcept
    {
        return std::hash<std::string>()(url.absoluteString());
    }
};
