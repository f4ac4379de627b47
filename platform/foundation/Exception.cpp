#include "platform/foundation/Exception.h"

#include <execinfo.h>

namespace Foundation {

Exception::Exception(std::string name, std::string reason, Dictionary userInfo)
    : m_name(std::move(name)), m_reason(std::move(reason)), m_userInfo(std::move(userInfo)),
      m_what(m_name + ": " + m_reason)
{
    void* frames[128];
    int count = ::backtrace(frames, 128);
    m_callStack.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        m_callStack.push_back(reinterpret_cast<uintptr_t>(frames[i]));
}

void Exception::raise(std::string name, std::string reason, Dictionary userInfo)
{
    throw Exception(std::move(name), std::move(reason), std::move(userInfo));
}

void Exception::raiseInvalidArgument(std::string reason)
{
    raise(InvalidArgumentException, std::move(reason));
}

} // namespace Foundation
