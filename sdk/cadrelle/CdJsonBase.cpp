#include "sdk/cadrelle/CdJsonBase.h"

void CdJsonBase::addErrorWithCode(unsigned code, std::string description)
{
    Foundation::Dictionary userInfo{
        {Foundation::LocalizedDescriptionKey, Foundation::Value(std::move(description))}};
    if (!m_errorTrace.empty())
        userInfo.set(Foundation::UnderlyingErrorKey, Foundation::Value(m_errorTrace.back()));
    m_errorTrace.push_back(Foundation::Error::create(CdJsonErrorDomain, code, std::move(userInfo)));
}

Foundation::Value CdJsonBase::errorTraceValue() const
{
    Foundation::Array errors;
    errors.reserve(m_errorTrace.size());
    for (const auto& error : m_errorTrace)
        errors.emplace_back(error);
    return Foundation::Value(std::move(errors));
}

bool CdJsonBase::enterLevel()
{
    ++m_depth;
    if (m_maxDepth != 0 && m_depth > m_maxDepth) {
        addErrorWithCode(7, "Nested too deep");
        return false;
    }
    return true;
}
