// What the codec's parser, writer and facade share: the error trace of the last top-level call
// and the nesting depth with its limit. A trace reads from the innermost cause (first) to the
// outermost report (last); each error after the first carries the one before it as its
// underlying error, so the last error alone tells the whole story. The trace is empty (absent)
// after a call that succeeded.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* CdJsonErrorDomain = "org.tolvarind.JSON.ErrorDomain";

class CdJsonBase : public Foundation::Named<CdJsonBase, "CdJsonBase"> {
public:
    // The nesting limit every worker starts with; 0 means none.
    static constexpr uint32_t DefaultMaxDepth = 512;

    // Appends an error of the codec's domain with `code` and `description`, its underlying
    // error being the trace's last one.
    void addErrorWithCode(unsigned code, std::string description);
    void clearErrorTrace() { m_errorTrace.clear(); }
    const std::vector<Foundation::ErrorPtr>& errorTrace() const { return m_errorTrace; }
    // The trace as one value (an array of the errors), as the failure log lines print it.
    Foundation::Value errorTraceValue() const;

    uint32_t maxDepth() const { return m_maxDepth; }
    void setMaxDepth(uint32_t maxDepth) { m_maxDepth = maxDepth; }

protected:
    // Enters one more level of nesting: false, with code 7 "Nested too deep" in the trace, when
    // that passes the limit.
    bool enterLevel();
    void leaveLevel() { --m_depth; }
    void resetDepth() { m_depth = 0; }
    uint32_t depth() const { return m_depth; }
    void replaceErrorTrace(std::vector<Foundation::ErrorPtr> trace) { m_errorTrace = std::move(trace); }

private:
    std::vector<Foundation::ErrorPtr> m_errorTrace;
    uint32_t m_depth = 0;
    uint32_t m_maxDepth = DefaultMaxDepth;
};
