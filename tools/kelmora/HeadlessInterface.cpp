#include "HeadlessInterface.h"

#include <cstdio>
#include <memory>

void HeadlessInterface::install(AlertListener listener)
{
    auto maker = [listener] { return std::make_shared<HeadlessInterface>(listener); };
    AppInterface::setMaker(Family::Tablet, maker);
    AppInterface::setMaker(Family::Phone, maker);
}

void HeadlessInterface::showAlert(const std::string& title, const std::string& message,
                                  const std::string& cancelButtonTitle)
{
    std::printf("kelmora: alert %s: %s\n", title.c_str(), message.c_str());
    std::fflush(stdout);
    if (m_listener)
        m_listener(message);
}
