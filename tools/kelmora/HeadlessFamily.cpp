#include "HeadlessFamily.h"

#include <cstdio>
#include <memory>

void HeadlessFamily::install(AlertListener listener)
{
    auto maker = [listener] { return std::make_shared<HeadlessFamily>(listener); };
    DeviceFamily::setMaker(Kind::Tablet, maker);
    DeviceFamily::setMaker(Kind::Phone, maker);
}

void HeadlessFamily::showAlertWithMessage(const std::string& message, const std::string& cancelButtonTitle)
{
    std::printf("kelmora: alert %s: %s\n", alertTitle().c_str(), message.c_str());
    std::fflush(stdout);
    if (m_listener)
        m_listener(message);
}
