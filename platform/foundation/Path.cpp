#include "platform/foundation/Path.h"

namespace Foundation {

namespace {

// Repeated slashes become one and a trailing slash goes (the root stays "/").
std::string standardized(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    if (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

// Where the last component of a standardized path starts.
size_t lastComponentStart(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos || path == "/" ? 0 : slash + 1;
}

// Where the extension's dot is in a standardized path, npos when it has no extension.
size_t extensionDot(const std::string& path)
{
    size_t start = lastComponentStart(path);
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= start || dot + 1 == path.size())
        return std::string::npos;
    return dot;
}

} // namespace

std::string appendingPathComponent(std::string_view path, std::string_view component)
{
    if (path.empty())
        return standardized(component);
    if (component.empty())
        return standardized(path);
    std::string joined(path);
    joined += '/';
    joined += component;
    return standardized(joined);
}

std::string lastPathComponent(std::string_view path)
{
    std::string p = standardized(path);
    return p.substr(lastComponentStart(p));
}

std::string pathExtension(std::string_view path)
{
    std::string p = standardized(path);
    size_t dot = extensionDot(p);
    return dot == std::string::npos ? std::string() : p.substr(dot + 1);
}

std::string deletingLastPathComponent(std::string_view path)
{
    std::string p = standardized(path);
    size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return {};
    if (slash == 0)
        return "/";
    return p.substr(0, slash);
}

std::string deletingPathExtension(std::string_view path)
{
    std::string p = standardized(path);
    size_t dot = extensionDot(p);
    return dot == std::string::npos ? p : p.substr(0, dot);
}

std::string appendingPathExtension(std::string_view path, std::string_view extension)
{
    std::string p = standardized(path);
    if (p.empty() || p == "/")
        return p;
    p += '.';
    p += extension;
    return p;
}

std::vector<std::string> pathComponents(std::string_view path)
{
    std::vector<std::string> parts;
    if (path.empty())
        return parts;
    if (path.front() == '/')
        parts.emplace_back("/");
    size_t i = 0;
    while (i < path.size()) {
        size_t slash = path.find('/', i);
        size_t end = slash == std::string_view::npos ? path.size() : slash;
        if (end > i)
            parts.emplace_back(path.substr(i, end - i));
        i = end + 1;
    }
    if (path.size() > 1 && path.back() == '/')
        parts.emplace_back("/");
    return parts;
}

} // namespace Foundation
