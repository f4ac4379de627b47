// What events and actions reach of the rest of the SDK: the ad-log store (record an event in
// the log of a GUID, that log's facts for templates, an upload), the ad manager (a new ad now,
// later or prepared; deregistering a space; units left for a space) and the ad cache (a group's
// units removed, the count, a fetch into it). The parts that own them install their answers
// here; until they do, nothing is asked of the manager, events and uploads go to the shared
// ad-log store and the cache operations to the ad cache.
//
//     ZorvelAdOperations::slot().install(std::make_shared<MyOperations>());
#pragma once

#include "platform/foundation/ServiceSlot.h"
#include "sdk/zorvelads/ZorvelFieldLookup.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ZorvelAdEvent;
namespace UIKit {
class View;
}

class ZorvelAdOperations {
public:
    using ViewPtr = std::shared_ptr<UIKit::View>;
    virtual ~ZorvelAdOperations() = default;

    // Ad-log store (by default the shared AdLogManager): appends the event to the log of the
    // GUID (created for the current session when there is none), setting the log's session to
    // the current one when asked.
    virtual void logAdEvent(const std::optional<std::string>& guid,
                            const std::shared_ptr<ZorvelAdEvent>& event, bool setSessionId);
    virtual std::optional<ZorvelFieldLookup::AdLogFacts> adLogFacts(const std::optional<std::string>& guid);
    virtual void sendAdLogsAsync();
    // The events not marked to be sent that the GUID's log holds go (its ad's page was stopped).
    virtual void forgetEventsNotToBeSent(const std::optional<std::string>& guid);

    // Ad manager (by default the shared ZorvelAdManager). A GUID is active while a shown ad's
    // unit shows a frame of it.
    virtual bool isGuidActive(const std::optional<std::string>& guid);
    virtual void delayNewAdForSpace(const std::string& space, const std::optional<std::string>& guid,
                                    const ViewPtr& viewContainer, int64_t delay);
    virtual void showNewAdForSpace(const std::string& space, const ViewPtr& viewContainer, int64_t timeout);
    virtual void prepareAdForSpace(const std::string& space, const ViewPtr& viewContainer,
                                   int64_t notification);
    virtual void deRegisterAdForSpace(const std::string& space);
    virtual int32_t adUnitCountForSpace(const std::string& space);

    // Ad cache.
    virtual void removeAdUnitsForGroupID(const std::string& groupId, const std::string& space);
    virtual int32_t cacheCount(const std::string& space);
    // adUnitForSpace:viewContainer:timeout:removeFromCache:error: without an error out.
    virtual void adUnitForSpace(const std::string& space, const ViewPtr& viewContainer, int64_t timeout,
                                bool removeFromCache);

    // The installed operations, else defaults that answer as above.
    static Foundation::ServiceSlot<ZorvelAdOperations>& slot();
    static std::shared_ptr<ZorvelAdOperations> current();
};
