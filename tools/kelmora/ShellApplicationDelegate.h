// What the platform's application tells its delegate, told to the application's own delegate,
// as the shell runs it (its runs and its tour); `launched` runs between the launch and the first
// activation. A launch that found the store damaged is said in one line (what was wrong, the
// store moved aside, and the catalogue fetched again), and so is one that cannot be written (its
// cause). The termination reaches the application's
// delegate (which closes its store) only once the shell has let the background tasks begun at
// the termination end (ShellTermination, which calls endApplication): the application's work
// still under way meanwhile (an update's import) finds its store as it would while the process
// lives.
//
//     auto shell = std::make_shared<ShellApplicationDelegate>(delegate, [] {});
//     UIKit::Application::sharedApplication()->setDelegate(shell);   // held by the caller
//     UIKit::Application::sharedApplication()->launch();
#pragma once

#include "app/AppDelegate.h"
#include "libs/datastack/DataStack.h"
#include "platform/uikit/ApplicationDelegate.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class ShellApplicationDelegate : public UIKit::ApplicationDelegate {
public:
    ShellApplicationDelegate(std::shared_ptr<AppDelegate> delegate, std::function<void()> launched)
        : m_delegate(std::move(delegate)), m_launched(std::move(launched))
    {
    }
    bool application(UIKit::Application&, const Foundation::Dictionary& launchOptions) override
    {
        bool launched = m_delegate->application(launchOptions);
        // The application forgot what it kept about the old store; the shell says so once.
        if (auto anew = DataStack::storeStartedAnew()) {
            std::fprintf(
                stderr,
                "kelmora: the store %s could not be used (%s): it was moved aside to %s and a new, empty "
                "one started; the next catalogue update fetches the whole catalogue again%s\n",
                anew->path.c_str(), anew->reason.c_str(), anew->movedTo.c_str(), marksKept().c_str());
        }
        // A store that cannot be written is whole and stays where it is; nothing is stored meanwhile.
        if (auto fault = DataStack::storeFault()) {
            std::fprintf(stderr,
                         "kelmora: %s; it was left as it is, and nothing the application fetches is stored "
                         "until it can be written\n",
                         fault->sentence().c_str());
        }
        if (m_launched)
            m_launched();
        return launched;
    }
    void applicationDidBecomeActive(UIKit::Application&) override
    {
        m_delegate->applicationDidBecomeActive();
    }
    void applicationWillTerminate(UIKit::Application&) override { m_terminating = true; }
    // Tells the application's delegate of the termination heard, once.
    void endApplication()
    {
        if (std::exchange(m_terminating, false))
            m_delegate->applicationWillTerminate();
    }

private:
    // What the line of a store moved aside says of the user's marks read from it.
    std::string marksKept() const
    {
        const std::optional<StoreMarks>& marks = m_delegate->marksRead();
        if (!marks)
            return {};
        std::string text = marks->empty()
                               ? (marks->unread().empty() ? "; the user's marks in it: none"
                                                          : "; the user's marks in it: none could be read")
                               : "; the user's marks in it are kept and go back on their shows "
                                 "with the catalogue: " +
                                     marks->summary();
        for (const std::string& unread : marks->unread())
            text += "; not read: " + unread;
        return text;
    }

    std::shared_ptr<AppDelegate> m_delegate;
    std::function<void()> m_launched;
    bool m_terminating = false;
};
