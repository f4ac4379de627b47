// A point in time as seconds since 1970 (a double). The current time always comes from
// Clock, so a test's manual clock moves every date the system makes.
#pragma once

#include <compare>
#include <string>

namespace Foundation {

class Date {
public:
    // Seconds between 1970-01-01 and the platform's reference date 2001-01-01.
    static constexpr double ReferenceDateOffset = 978307200.0;

    constexpr Date() = default;
    constexpr explicit Date(double secondsSince1970) : m_seconds(secondsSince1970) {}
    static Date now();
    static constexpr Date fromReferenceDate(double seconds) { return Date(seconds + ReferenceDateOffset); }
    static constexpr Date distantPast() { return fromReferenceDate(-63114076800.0); }
    static constexpr Date distantFuture() { return fromReferenceDate(63113904000.0); }

    constexpr double timeIntervalSince1970() const { return m_seconds; }
    constexpr double timeIntervalSinceReferenceDate() const { return m_seconds - ReferenceDateOffset; }
    double timeIntervalSinceNow() const;
    constexpr double timeIntervalSinceDate(Date other) const { return m_seconds - other.m_seconds; }
    constexpr Date dateByAddingTimeInterval(double seconds) const { return Date(m_seconds + seconds); }

    // "2012-05-01 12:30:00 +0000", as the platform prints dates.
    std::string description() const;

    constexpr auto operator<=>(const Date&) const = default;

private:
    double m_seconds = 0;
};

} // namespace Foundation
