// One exchange with the ad server: the AdRequest record built from the device, the analytics
// session, the targeting and the frequency caps, encoded in Avro binary and POSTed to the ad
// server address with "content-type"/"accept" "avro/binary" and the body's CRC-32 in
// "fm-checksum"; the answer's checksum checked and its body decoded (AdResponse) for the request
// delegate, on the main thread. The request keeps itself alive until its answer (or failure)
// arrives; going away, it cancels what it still runs.
//
//     auto request = std::make_shared<AdRequest>();
//     request->getAdRequestForSpace("Banner", container, cache, {{"adSpace", "Banner"}});
//
// Built on the caller's thread (the ad cache's queue); the HTTP task runs on the main run loop.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"
#include "sdk/zorvel/ZorvelHttpAsyncTaskDelegate.h"
#include "sdk/zorvelads/ZorvelAdRequestDelegate.h"
#include "sdk/zorvelads/ZorvelFreqCapInfo.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace UIKit {
class View;
}
class ZorvelHttpAsyncTask;

class AdRequest : public Foundation::Named<AdRequest, "AdRequest">, public ZorvelHttpAsyncTaskDelegate {
public:
    static constexpr int32_t TimeoutSeconds = 20;
    // The demo's answers for all its spaces are a few kilobytes; 50 units with HTML frames of
    // 16 KB each stay well under this.
    static constexpr uint64_t AnswerBodyLimit = 1024 * 1024;

    // One frequency-cap record as the request reports it.
    struct CapInfo {
        std::string idHash;
        int64_t serveTime = 0;
        int64_t expirationTime = 0;
        int32_t views = 0;
        int32_t newCap = 0;
        int32_t previousCap = 0;
        int32_t previousCapType = 0;
    };
    // The request record's fields, in wire order.
    struct Record {
        std::string apiKey;
        std::string agentVersion;
        std::string adSpaceName;
        int64_t sessionId = 0;
        std::vector<std::pair<int32_t, Foundation::Data>> adReportedIds;
        float lat = 0, lon = 0;
        bool testDevice = false;
        std::vector<int32_t> bindings;
        int32_t viewWidth = 0, viewHeight = 0, screenWidth = 0, screenHeight = 0;
        std::string locale, timezone, osVersion, devicePlatform;
        int32_t adspacePlacement = 0;
        std::vector<std::pair<std::string, std::string>> keywords;
        bool refresh = false;
        bool canDoSKAppStore = false;
        int32_t networkStatus = 0;
        std::vector<CapInfo> frequencyCapInfos;
    };

    AdRequest() = default;
    ~AdRequest() override;

    // Takes the request schema and its record schemas (parsed once per process); false, with the
    // debug line of the first that fails, when one does not parse.
    bool initSchema();
    // Builds, encodes and sends one request; the outcome reaches the delegate later, on the main
    // thread. Nothing is sent (and the delegate hears nothing) when the record cannot be built.
    void getAdRequestForSpace(const std::string& space, const std::shared_ptr<UIKit::View>& viewContainer,
                              std::shared_ptr<ZorvelAdRequestDelegate> delegate,
                              Foundation::Dictionary params);
    // The device identifiers of the field "fids" as (type, bytes): the decimal text before the
    // first ":" and the bytes after it (an identifier without a type is left out).
    static std::vector<std::pair<int32_t, Foundation::Data>> reportedIds();
    // The record for a space and a container as getAdRequestForSpace fills it.
    static Record recordForSpace(const std::string& space, const std::shared_ptr<UIKit::View>& viewContainer);
    // The record in Avro binary; nothing (after the debug line of what failed) when it cannot be
    // built, rendered or validated.
    std::optional<Foundation::Data> encodeRecord(const Record& record);
    // Encodes and posts a record.
    void sendAdRequest(const Record& record, std::shared_ptr<ZorvelAdRequestDelegate> delegate,
                       Foundation::Dictionary params);
    void unregisterTask(const std::shared_ptr<ZorvelHttpAsyncTask>& task);
    size_t runningTaskCount() const;

    void requestDidFail(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                        const std::shared_ptr<ZorvelHTTPResponse>& response) override;
    void requestDidCancel(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                          const std::shared_ptr<ZorvelHTTPResponse>& response) override;
    void requestSuccessful(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                           const std::shared_ptr<ZorvelHTTPResponse>& response) override;

private:
    struct Running {
        std::shared_ptr<ZorvelHttpAsyncTask> task;
        std::shared_ptr<ZorvelAdRequestDelegate> delegate;
        Foundation::Dictionary params;
    };
    // Lets go of the request and of the task; what the task was sent for.
    std::optional<Running> finish(const std::shared_ptr<ZorvelHttpAsyncTask>& task);

    mutable std::mutex m_mutex;
    std::vector<Running> m_runningTasks;
    std::shared_ptr<AdRequest> m_keepAlive; // until an outcome arrives
    bool m_schemaReady = false;
};
