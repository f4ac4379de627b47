// A name-to-operations map: a gmsg handler registers, per message name, the operations of its
// own that the message runs, and the router runs them in registration order. The handler that
// owns the router is its receiver, reached weakly (it always outlives its router).
//
//     m_router->addSelector("didReceiveLogNotification:", [this](const auto& a) { log(a); }, "log");
//     size_t registered = m_router->postNotificationName("log", arguments);
//
// Main-thread object; registering and the copy of a name's list are serialised on the router,
// and the operations run outside that lock, so an operation may register further names.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class HVXWebView;
class HVXNotification;

// What a handler operation receives: the web view that sent the message (when known) and the
// message itself.
struct HVXGMSGArguments {
    std::shared_ptr<HVXWebView> webView;
    std::shared_ptr<HVXNotification> note;

    // The message's parameters (empty without a message).
    const Foundation::Dictionary& parameters() const;
};

class HVXActionRouter : public Foundation::Named<HVXActionRouter, "HVXActionRouter"> {
public:
    using Operation = std::function<void(const HVXGMSGArguments&)>;

    explicit HVXActionRouter(std::weak_ptr<Foundation::Object> receiver = {})
        : m_receiver(std::move(receiver))
    {
    }

    std::shared_ptr<Foundation::Object> receiver() const { return m_receiver.lock(); }
    void setReceiver(std::weak_ptr<Foundation::Object> receiver) { m_receiver = std::move(receiver); }
    // Registers the operation (under its selector text) for the message name, after the ones
    // already there.
    void addSelector(std::string selector, Operation operation, const std::string& name);
    // Runs every operation registered for the name, in order; answers how many are registered.
    size_t postNotificationName(const std::string& name, const HVXGMSGArguments& arguments);
    // Message name to the selector texts registered for it, in order.
    std::map<std::string, std::vector<std::string>> cachedActions() const;

private:
    struct Entry {
        std::string selector;
        Operation operation;
    };
    std::weak_ptr<Foundation::Object> m_receiver;
    mutable std::mutex m_lock;
    std::map<std::string, std::vector<Entry>> m_actions;
};
