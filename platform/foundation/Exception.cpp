#include "platform/foundation/Exception.h"

namespace Foundation {

Exception::Exception(std::string name, std::string reason, Dictionary userInfo)
    : m_name(std::move(name)), m_reason(std::move(reason)), m_userInfo(std::move(userInfo)),
      m_what(m_name + ": " + m_reason)
{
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
