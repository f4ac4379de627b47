// An ordered list of HTTP header fields as they travel on the wire, with case-insensitive
// lookup. Names keep the case they were given; repeated fields (Set-Cookie) stay separate.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Testing {

class HttpHeaders {
public:
    using Field = std::pair<std::string, std::string>;

    bool has(const std::string& name) const;
    // The first value of the field, or "" when absent.
    std::string get(const std::string& name) const;
    std::vector<std::string> getAll(const std::string& name) const;
    // True when a comma-separated field (Connection, Transfer-Encoding) lists the token.
    bool hasToken(const std::string& name, const std::string& token) const;

    // Replaces every field of that name with one.
    void set(const std::string& name, const std::string& value);
    void add(std::string name, std::string value);
    // Adds the fields in their order (a whole head at once).
    void append(std::vector<Field> fields);
    void remove(const std::string& name);

    const std::vector<Field>& fields() const { return m_fields; }
    bool empty() const { return m_fields.empty(); }

    static bool equalNames(const std::string& a, const std::string& b);

private:
    std::vector<Field> m_fields;
};

} // namespace Testing
