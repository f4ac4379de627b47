// The ad view's reload cycle: a new ad every cdReload seconds while the user can see it (the
// application active; the view's window key, or 1 s after that window becomes key; the view
// still in its slot; nothing hiding or covering its band, the walk starting at the CadrelleAd),
// a reload 1 s after the application becomes active again and none while it is not. A reload
// that finds the ad covered tries again a reload interval later; one that finds it resized or
// expanded ends the cycle until something restarts it.
//
// The ad view owns one and forwards its reload operations, its timer (cdTimer) and its
// activity (screenActive) to it; the cycle reaches the view back weakly, to ask its controller
// and state and to load the next ad. Made with create<T>. Main-thread object.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Timer.h"

#include <memory>
#include <optional>

class CdAdView;
namespace UIKit {
class Window;
}

class CdAdReloadCycle : public Foundation::Named<CdAdReloadCycle, "CdAdReloadCycle"> {
public:
    static constexpr double ReloadAfterActivation = 1.0;

    explicit CdAdReloadCycle(std::weak_ptr<CdAdView> view) : m_view(std::move(view)) {}
    ~CdAdReloadCycle() override;

    const std::shared_ptr<Foundation::Timer>& timer() const { return m_timer; }
    // Invalidates a still-valid previous timer before keeping the new one (null allowed).
    void setTimer(std::shared_ptr<Foundation::Timer> timer);
    // A reload timer of `seconds`, in place of the pending one.
    void startTimer(double seconds);
    // The controller's reload is at least 1 s and no fallback ad is showing instead.
    bool reloadingIsOn() const;
    bool screenActive() const { return m_screenActive; }
    // No timer and no wait for a key window: the view is going.
    void stop();

    void initReload();
    void reload();
    void windowDidBecomeKey();
    void applicationDidBecomeActive();
    void applicationWillResignActive() { m_screenActive = false; }

private:
    // Whether anything hides or covers the view (or the CadrelleAd holding it) in its window.
    static bool isCovered(const CdAdView& view);
    // The view's window is not key: the next reload waits until it (or any window, when the
    // view has none) becomes key.
    void awaitKeyWindow(const std::shared_ptr<UIKit::Window>& home);

    std::weak_ptr<CdAdView> m_view;
    std::shared_ptr<Foundation::Timer> m_timer;
    bool m_screenActive = true;
    std::optional<Foundation::NotificationCenter::Observer> m_keyWindowObserver;
};
