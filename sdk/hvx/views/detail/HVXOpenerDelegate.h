// Told by an opener (HVXOpener) about every screen it opens: inside the application, or by
// sending the user out of it. The activation overlay of swipeable banners listens.
#pragma once

class HVXOpenerDelegate {
public:
    virtual ~HVXOpenerDelegate() = default;
    virtual void didOpenInApplication() {}
    virtual void didLeaveApplication() {}
};
