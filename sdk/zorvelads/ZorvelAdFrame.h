// One screen of a served ad: how it is shown (the binding: 1 a web address, 2 HTML text, 3 a
// video, 4 another ad network named by the content, 5 an action string run at once), its main
// and second material, its layout, its event rules by event name and the GUID of the ad log
// that records its events. Decoded from the ad server's answer; only frameClosed changes after.
#pragma once

#include "platform/foundation/Object.h"
#include "sdk/zorvelads/ZorvelAdCallback.h"
#include "sdk/zorvelads/ZorvelAdSpaceLayout.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class ZorvelAdFrame : public Foundation::Named<ZorvelAdFrame, "ZorvelAdFrame"> {
public:
    using Callbacks = std::map<std::string, std::shared_ptr<ZorvelAdCallback>>;

    int32_t binding() const { return m_binding; }
    void setBinding(int32_t binding) { m_binding = binding; }
    const std::optional<std::string>& display() const { return m_display; }
    void setDisplay(std::optional<std::string> display) { m_display = std::move(display); }
    const std::optional<std::string>& content() const { return m_content; }
    void setContent(std::optional<std::string> content) { m_content = std::move(content); }
    const std::shared_ptr<ZorvelAdSpaceLayout>& adSpaceLayout() const { return m_adSpaceLayout; }
    void setAdSpaceLayout(std::shared_ptr<ZorvelAdSpaceLayout> layout)
    {
        m_adSpaceLayout = std::move(layout);
    }
    const Callbacks& adCallbacks() const { return m_adCallbacks; }
    void setAdCallbacks(Callbacks callbacks) { m_adCallbacks = std::move(callbacks); }
    const std::optional<std::string>& adLogGUID() const { return m_adLogGUID; }
    void setAdLogGUID(std::optional<std::string> guid) { m_adLogGUID = std::move(guid); }
    bool frameClosed() const { return m_frameClosed; }
    void setFrameClosed(bool closed) { m_frameClosed = closed; }

    // "Ad Frame:\nBinding=%d\nGUID=%@\nDisplay=%@\nContent=%@\nAdSpaceLayout=%@\nAdCallbacks=%@\n
    // frameClose=%d".
    std::string description() const override;

private:
    int32_t m_binding = 0;
    std::optional<std::string> m_display;
    std::optional<std::string> m_content;
    std::shared_ptr<ZorvelAdSpaceLayout> m_adSpaceLayout;
    Callbacks m_adCallbacks;
    std::optional<std::string> m_adLogGUID;
    bool m_frameClosed = false;
};
