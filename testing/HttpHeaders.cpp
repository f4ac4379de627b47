#include "testing/HttpHeaders.h"

#include <algorithm>
#include <iterator>
#include <strings.h>

namespace Testing {

namespace {
std::string trimmedSpacesAndTabs(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}
} // namespace

bool HttpHeaders::equalNames(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool HttpHeaders::has(const std::string& name) const
{
    return std::any_of(m_fields.begin(), m_fields.end(),
                       [&](const Field& field) { return equalNames(field.first, name); });
}

std::string HttpHeaders::get(const std::string& name) const
{
    for (const auto& field : m_fields) {
        if (equalNames(field.first, name))
            return field.second;
    }
    return {};
}

std::vector<std::string> HttpHeaders::getAll(const std::string& name) const
{
    std::vector<std::string> values;
    for (const auto& field : m_fields) {
        if (equalNames(field.first, name))
            values.push_back(field.second);
    }
    return values;
}

bool HttpHeaders::hasToken(const std::string& name, const std::string& token) const
{
    for (const auto& value : getAll(name)) {
        size_t start = 0;
        while (start <= value.size()) {
            size_t comma = value.find(',', start);
            std::string item = trimmedSpacesAndTabs(
                value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (equalNames(item, token))
                return true;
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    return false;
}

void HttpHeaders::set(const std::string& name, const std::string& value)
{
    remove(name);
    add(name, value);
}

void HttpHeaders::add(std::string name, std::string value)
{
    m_fields.emplace_back(std::move(name), std::move(value));
}

void HttpHeaders::append(std::vector<Field> fields)
{
    if (m_fields.empty())
        m_fields = std::move(fields);
    else
        m_fields.insert(m_fields.end(), std::make_move_iterator(fields.begin()),
                        std::make_move_iterator(fields.end()));
}

void HttpHeaders::remove(const std::string& name)
{
    std::erase_if(m_fields, [&](const Field& field) { return equalNames(field.first, name); });
}

} // namespace Testing
