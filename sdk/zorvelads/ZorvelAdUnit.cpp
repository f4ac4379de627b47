#include "sdk/zorvelads/ZorvelAdUnit.h"

#include "platform/foundation/Format.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/detail/Describe.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

using ZorvelAdDescribe::list;
using ZorvelAdDescribe::text;

std::string ZorvelAdCallback::description() const
{
    return Foundation::format("Ad Callbacks:             Event=%@             Actions=%@", text(m_event),
                              list(m_actions));
}

std::string ZorvelAdSpaceLayout::description() const
{
    return Foundation::format("Ad Space Layout:             Width=%d            Height=%d            "
                              "Fix=%@            Format=%@            Alignment=%@",
                              m_adWidth, m_adHeight, text(m_fix), text(m_format), text(m_alignment));
}

std::string ZorvelAdFrame::description() const
{
    std::string callbacks = "{";
    for (const auto& [event, callback] : m_adCallbacks)
        callbacks += "\n    " + event + " = " + (callback ? callback->description() : "(null)") + ";";
    callbacks += m_adCallbacks.empty() ? "}" : "\n}";
    return Foundation::format("Ad "
                              "Frame:\nBinding=%d\nGUID=%@\nDisplay=%@\nContent=%@\nAdSpaceLayout=%@"
                              "\nAdCallbacks=%@\nframeClose=%d",
                              m_binding, text(m_adLogGUID), text(m_display), text(m_content),
                              m_adSpaceLayout ? m_adSpaceLayout->description() : std::string("(null)"),
                              callbacks, m_frameClosed);
}

void ZorvelAdUnit::addAdFrame(std::shared_ptr<ZorvelAdFrame> frame)
{
    if (frame)
        m_adFrames.push_back(std::move(frame));
}

std::shared_ptr<ZorvelAdFrame> ZorvelAdUnit::curAdFrame() const
{
    if (m_adFrames.empty())
        return nullptr;
    if (m_curAdFrameIndex < 0)
        return m_adFrames.front();
    return size_t(m_curAdFrameIndex) < m_adFrames.size() ? m_adFrames[size_t(m_curAdFrameIndex)] : nullptr;
}

std::shared_ptr<ZorvelAdFrame> ZorvelAdUnit::nextAdFrame()
{
    if (m_adFrames.empty() || int64_t(m_curAdFrameIndex) >= int64_t(m_adFrames.size()) - 1)
        return nullptr;
    ++m_curAdFrameIndex;
    ZorvelAdsLog::debug("Next ad frame index [%d]", m_curAdFrameIndex);
    return curAdFrame();
}

std::shared_ptr<ZorvelAdFrame> ZorvelAdUnit::prevAdFrame()
{
    if (m_adFrames.empty() || m_curAdFrameIndex <= 0)
        return nullptr;
    --m_curAdFrameIndex;
    ZorvelAdsLog::debug("Prev ad frame index [%d]", m_curAdFrameIndex);
    return curAdFrame();
}

std::shared_ptr<ZorvelAdFrame> ZorvelAdUnit::gotoAdFrame(int32_t index)
{
    if (m_adFrames.empty() || index < 0 || size_t(index) >= m_adFrames.size())
        return nullptr;
    m_curAdFrameIndex = index;
    ZorvelAdsLog::debug("offset ad frame index [%d]", m_curAdFrameIndex);
    return curAdFrame();
}

std::string ZorvelAdUnit::description() const
{
    std::string frames;
    for (const auto& frame : m_adFrames)
        frames.append("\n").append(frame->description());
    return Foundation::format(
        "Ad Unit:\nAdSpace=%@\nGroupId=%@\nIdHash=%@\nServeTime=%lld\nExpirationTime=%lld\n"
        "NewCap=%d\nPrevCap=%d\nPrevCapType=%d\nCombinable=%d\nAdFrames=%@",
        text(m_adSpace), text(m_groupId), text(m_idHash), m_serveTime, m_expirationTime, m_newCap, m_prevCap,
        m_prevCapType, m_combinable, frames);
}
