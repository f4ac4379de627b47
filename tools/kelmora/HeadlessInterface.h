// The interface the shell gives the application while no device family has a screen of its
// own: nothing is drawn, but the application's message boxes are printed to standard output
// ("kelmora: alert <title>: <message>") and handed to a listener (the headless jobs, the
// catalogue job and the tour, count one as a failure). Installed for both families with
// AppInterface::setMaker.
#pragma once

#include "app/AppInterface.h"

#include <functional>
#include <string>

class HeadlessInterface : public AppInterface {
public:
    using AlertListener = std::function<void(const std::string& message)>;

    static void install(AlertListener listener);

    explicit HeadlessInterface(AlertListener listener) : m_listener(std::move(listener)) {}

    void showAlert(const std::string& title, const std::string& message,
                   const std::string& cancelButtonTitle) override;

private:
    AlertListener m_listener;
};
