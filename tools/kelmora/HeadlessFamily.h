// The device family the shell gives the application while no family has screens of its own:
// no root controller, so the application's black key window shows nothing once the splash
// has gone; the application's message boxes
// are printed to standard output ("kelmora: alert <title>: <message>") and handed to a listener
// (the headless jobs, the catalogue job and the tour, count one as a failure). Installed for
// both families with DeviceFamily::setMaker.
#pragma once

#include "app/DeviceFamily.h"

#include <functional>
#include <memory>
#include <string>

class HeadlessFamily : public DeviceFamily {
public:
    using AlertListener = std::function<void(const std::string& message)>;

    static void install(AlertListener listener);

    explicit HeadlessFamily(AlertListener listener) : m_listener(std::move(listener)) {}

    void showAlertWithMessage(const std::string& message, const std::string& cancelButtonTitle) override;

private:
    AlertListener m_listener;
};
