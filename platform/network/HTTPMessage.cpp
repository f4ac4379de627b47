#include "platform/network/HTTPMessage.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"

#include <algorithm>
#include <cstdlib>

namespace CFNetwork {

using Foundation::Data;
using Foundation::URL;

HTTPMessage::HTTPMessage(bool isRequest) : m_isRequest(isRequest) {}

std::shared_ptr<HTTPMessage> HTTPMessage::createRequest(std::string method, URL url, std::string version)
{
    auto m = std::make_shared<HTTPMessage>(true);
    m->m_method = std::move(method);
    m->m_url = std::move(url);
    m->m_version = std::move(version);
    m->m_headerComplete = true;
    return m;
}

std::shared_ptr<HTTPMessage> HTTPMessage::createResponse(int statusCode, std::string statusDescription,
                                                         std::string version)
{
    auto m = std::make_shared<HTTPMessage>(false);
    m->m_statusCode = statusCode;
    m->m_statusLine = version + " " + std::to_string(statusCode) +
                      (statusDescription.empty() ? std::string() : " " + statusDescription);
    m->m_version = std::move(version);
    m->m_headerComplete = true;
    return m;
}

std::shared_ptr<HTTPMessage> HTTPMessage::createEmpty(bool isRequest)
{
    return std::make_shared<HTTPMessage>(isRequest);
}

std::string HTTPMessage::version() const
{
    std::lock_guard lock(m_mutex);
    return m_version;
}

std::string HTTPMessage::requestMethod() const
{
    std::lock_guard lock(m_mutex);
    return m_method;
}

std::optional<URL> HTTPMessage::requestURL() const
{
    std::lock_guard lock(m_mutex);
    return m_url;
}

void HTTPMessage::setRequestURL(URL url)
{
    std::lock_guard lock(m_mutex);
    m_url = std::move(url);
}

int HTTPMessage::statusCode() const
{
    std::lock_guard lock(m_mutex);
    return m_statusCode;
}

std::string HTTPMessage::responseStatusLine() const
{
    std::lock_guard lock(m_mutex);
    return m_statusLine;
}

std::vector<std::pair<std::string, std::string>>::iterator HTTPMessage::findLocked(std::string_view name)
{
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it)
        if (Foundation::equalIgnoringCase(it->first, name))
            return it;
    return m_fields.end();
}

void HTTPMessage::addFieldLocked(std::string name, std::string value)
{
    // Room for a usual head at once, so a message's fields are not moved as it grows.
    if (m_fields.empty())
        m_fields.reserve(TypicalFieldCount);
    m_fields.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string> HTTPMessage::headerFieldValue(std::string_view name) const
{
    std::lock_guard lock(m_mutex);
    auto it = const_cast<HTTPMessage*>(this)->findLocked(name);
    if (it == m_fields.end())
        return std::nullopt;
    return it->second;
}

void HTTPMessage::setHeaderFieldValue(std::string_view name, std::optional<std::string> value)
{
    std::lock_guard lock(m_mutex);
    auto it = findLocked(name);
    if (!value) {
        if (it != m_fields.end())
            m_fields.erase(it);
        return;
    }
    if (it != m_fields.end())
        it->second = std::move(*value);
    else
        addFieldLocked(std::string(name), std::move(*value));
}

void HTTPMessage::appendHeaderFieldValue(std::string_view name, std::string_view value)
{
    std::lock_guard lock(m_mutex);
    auto it = findLocked(name);
    if (it != m_fields.end())
        it->second += ", " + std::string(value);
    else
        addFieldLocked(std::string(name), std::string(value));
}

Foundation::Dictionary HTTPMessage::allHeaderFields() const
{
    std::lock_guard lock(m_mutex);
    Foundation::Dictionary d;
    for (const auto& [name, value] : m_fields)
        d.set(name, Foundation::Value(value));
    return d;
}

std::vector<std::pair<std::string, std::string>> HTTPMessage::headerFields() const
{
    std::lock_guard lock(m_mutex);
    return m_fields;
}

void HTTPMessage::forEachHeaderField(
    const std::function<void(const std::string&, const std::string&)>& visit) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& [name, value] : m_fields)
        visit(name, value);
}

Data HTTPMessage::body() const
{
    std::lock_guard lock(m_mutex);
    return m_body;
}

void HTTPMessage::setBody(Data body)
{
    std::lock_guard lock(m_mutex);
    m_body = std::move(body);
}

bool HTTPMessage::isHeaderComplete() const
{
    std::lock_guard lock(m_mutex);
    return m_headerComplete;
}

bool HTTPMessage::appendBytes(const void* bytes, size_t length)
{
    std::lock_guard lock(m_mutex);
    if (m_headerComplete) {
        m_body.append(bytes, length);
        return true;
    }
    m_pending.append(static_cast<const char*>(bytes), length);
    // Leading blank lines before a start line are tolerated, as servers send them.
    while (m_pending.starts_with("\r\n"))
        m_pending.erase(0, 2);
    // The header ends at its first empty line, whichever line endings it uses: looking for
    // "\r\n\r\n" first would take a later one in the body over an earlier "\n\n".
    size_t end = std::string::npos;
    size_t sep = 0;
    for (size_t nl = m_pending.find('\n'); nl != std::string::npos; nl = m_pending.find('\n', nl + 1)) {
        if (m_pending.compare(nl + 1, 1, "\n") == 0)
            sep = 2;
        else if (m_pending.compare(nl + 1, 2, "\r\n") == 0)
            sep = 3;
        if (sep) {
            end = nl;
            break;
        }
    }
    if (end == std::string::npos)
        return m_pending.size() < 1024 * 1024; // a header this long is not a header
    std::string header = m_pending.substr(0, end);
    std::string rest = m_pending.substr(end + sep);
    m_pending.clear();
    if (!parseHeaderLocked(header))
        return false;
    m_headerComplete = true;
    m_body.append(rest);
    return true;
}

bool HTTPMessage::parseHeaderLocked(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string line(
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (nl == std::string_view::npos)
            break;
        start = nl + 1;
    }
    if (lines.empty() || lines[0].empty())
        return false;
    const std::string& first = lines[0];
    if (m_isRequest) {
        auto parts = Foundation::componentsSeparatedByString(first, " ");
        if (parts.size() != 3 || !parts[2].starts_with("HTTP/"))
            return false;
        m_method = parts[0];
        m_url = URL::fromString(parts[1]);
        m_version = parts[2];
    } else {
        if (!first.starts_with("HTTP/"))
            return false;
        size_t sp = first.find(' ');
        if (sp == std::string::npos)
            return false;
        m_version = first.substr(0, sp);
        char* endp = nullptr;
        long code = std::strtol(first.c_str() + sp + 1, &endp, 10);
        if (endp == first.c_str() + sp + 1 || code < 100 || code > 999)
            return false;
        m_statusCode = int(code);
        m_statusLine = first;
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty())
            continue;
        if ((line[0] == ' ' || line[0] == '\t') && !m_fields.empty()) {
            // An obsolete folded continuation of the previous field, joined with one space.
            std::string& value = m_fields.back().second;
            std::string more = Foundation::trim(line);
            if (!value.empty() && !more.empty())
                value += ' ';
            value += more;
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            return false;
        std::string name = line.substr(0, colon);
        std::string value = Foundation::trim(line.substr(colon + 1));
        auto it = findLocked(name);
        if (it == m_fields.end())
            addFieldLocked(std::move(name), std::move(value));
        else if (it->second.empty())
            it->second = std::move(value);
        else if (!value.empty())
            it->second += ", " + value; // an empty repetition adds nothing to the list
    }
    return true;
}

Data HTTPMessage::serializedMessage() const
{
    std::lock_guard lock(m_mutex);
    std::string out;
    if (m_isRequest) {
        std::string target = "/";
        if (m_url) {
            if (std::string path = m_url->percentEncodedPath(); !path.empty())
                target = std::move(path);
            if (m_url->query())
                target.append("?").append(*m_url->query());
        }
        out = m_method + " " + target + " " + m_version + "\r\n";
    } else {
        out = m_statusLine + "\r\n";
    }
    for (const auto& [name, value] : m_fields)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    Data d = Data::fromString(out);
    d.append(m_body);
    return d;
}

std::string HTTPMessage::description() const
{
    if (m_isRequest)
        return Foundation::format("<CFHTTPMessage %p>{url = %@; method = %@}", static_cast<const void*>(this),
                                  requestURL() ? requestURL()->absoluteString() : std::string("(null)"),
                                  requestMethod());
    return Foundation::format("<CFHTTPMessage %p>{status = %d}", static_cast<const void*>(this),
                              statusCode());
}

bool isTokenChar(char c)
{
    return c > 0x20 && c < 0x7F && std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
}

bool isToken(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

} // namespace CFNetwork
