// history in the page's script bindings: `length` (the entries of the frame's session), `state`,
// pushState / replaceState (a new entry, or the current one changed, at an address of the page's
// own origin, which becomes the document's address at once without a load: location and
// document.URL read it; another origin's is a SecurityError), and back / forward / go, which move
// through the frame's entries on a later turn, as browsers queue them: within the page's own
// entries the frame moves the page (ScriptBindings::historyMoved: history.state, then popstate at
// the window); to another document it loads that one as going back or forward does (go(0) reloads).
// The frame keeps the entries (PageClient's history calls).
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

#include <string>

namespace WebKit {

class FrameCalls;
class ScriptBindings;

class PageHistory final : public BindingFamily {
public:
    PageHistory(ScriptBindings& bindings, FrameCalls& frame);
    void install() override;
    // The frame moved the page to an entry of its own whose state is `stateJSON` ("" for none).
    void historyMoved(const std::string& stateJSON) override;

private:
    // history.state becomes the value `stateJSON` stands for (null for "").
    void setState(const std::string& stateJSON);
    // pushState or replaceState with (state, title, url) on the stack.
    void change(bool replace);
    void go(int offset);

    ScriptBindings& m_bindings;
    FrameCalls& m_frame;
    int m_timer;     // the page's timer that makes the moves asked for
    int m_moves = 0; // the moves asked for since it last ran
    bool m_reload = false;
};

} // namespace WebKit
