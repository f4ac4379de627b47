// One ad the ad server served for a space: its frames in the order served with the index of
// the one showing, its group, and its frequency-cap settings (the identity idHash whose cap
// record counts its views, the cap, the previous cap and its type, the serve and expiration
// times). Created by the answer's decoder; kept by the ad cache per space until an ad takes it;
// then the ad moves through its frames (nextAdFrame, prevAdFrame, gotoAdFrame), the list itself
// never changing.
#pragma once

#include "platform/foundation/Object.h"
#include "sdk/zorvelads/ZorvelAdFrame.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZorvelAdUnit : public Foundation::Named<ZorvelAdUnit, "ZorvelAdUnit"> {
public:
    using Frames = std::vector<std::shared_ptr<ZorvelAdFrame>>;

    const std::optional<std::string>& adSpace() const { return m_adSpace; }
    void setAdSpace(std::optional<std::string> space) { m_adSpace = std::move(space); }
    const std::optional<std::string>& idHash() const { return m_idHash; }
    void setIdHash(std::optional<std::string> idHash) { m_idHash = std::move(idHash); }
    int64_t serveTime() const { return m_serveTime; }
    void setServeTime(int64_t time) { m_serveTime = time; }
    int32_t views() const { return m_views; }
    void setViews(int32_t views) { m_views = views; }
    int32_t prevCap() const { return m_prevCap; }
    void setPrevCap(int32_t cap) { m_prevCap = cap; }
    int32_t newCap() const { return m_newCap; }
    void setNewCap(int32_t cap) { m_newCap = cap; }
    int32_t prevCapType() const { return m_prevCapType; }
    void setPrevCapType(int32_t type) { m_prevCapType = type; }
    int64_t expiration() const { return m_expiration; }
    void setExpiration(int64_t expiration) { m_expiration = expiration; }
    int64_t expirationTime() const { return m_expirationTime; }
    void setExpirationTime(int64_t time) { m_expirationTime = time; }
    const Frames& adFrames() const { return m_adFrames; }
    void setAdFrames(Frames frames) { m_adFrames = std::move(frames); }
    int32_t combinable() const { return m_combinable; }
    void setCombinable(int32_t combinable) { m_combinable = combinable; }
    const std::optional<std::string>& groupId() const { return m_groupId; }
    void setGroupId(std::optional<std::string> groupId) { m_groupId = std::move(groupId); }
    int32_t curAdFrameIndex() const { return m_curAdFrameIndex; }
    void setCurAdFrameIndex(int32_t index) { m_curAdFrameIndex = index; }

    // Appends the frame (nothing for none).
    void addAdFrame(std::shared_ptr<ZorvelAdFrame> frame);
    // The frame at the index (a negative index reads the first); none past the end.
    std::shared_ptr<ZorvelAdFrame> curAdFrame() const;
    // One frame on, back or to an index; none (and the index unchanged) when there is no such frame.
    std::shared_ptr<ZorvelAdFrame> nextAdFrame();
    std::shared_ptr<ZorvelAdFrame> prevAdFrame();
    std::shared_ptr<ZorvelAdFrame> gotoAdFrame(int32_t index);

    std::string description() const override;

private:
    std::optional<std::string> m_adSpace;
    std::optional<std::string> m_idHash;
    int64_t m_serveTime = 0;
    int32_t m_views = 0;
    int32_t m_prevCap = -1;
    int32_t m_newCap = -1;
    int32_t m_prevCapType = 0;
    int64_t m_expiration = 0;
    int64_t m_expirationTime = 0;
    Frames m_adFrames;
    int32_t m_combinable = 0;
    std::optional<std::string> m_groupId;
    int32_t m_curAdFrameIndex = 0;
};
