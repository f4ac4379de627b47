// The analytics report uploader, one per process. Every finished report is first written to a
// block file and entered in the index under the data key ("Data_<key hash>_115"), then posted
// to the collector (while fewer than 9 uploads run). Any HTTP answer deletes its block, an
// error status too; a block whose upload got no answer stays and goes again on the next
// retransmission pass: at creation, after every answered upload, and when the network comes
// back. A block in flight is never posted twice. Once the last upload ends only the newest 50
// blocks remain; blocks of another data key are purged when the uploader is created.
#pragma once

#include "platform/foundation/Data.h"
#include "sdk/zorvel/ZorvelDataSenderBase.h"
#include "sdk/zorvel/ZorvelHttpAsyncTaskDelegate.h"

#include <memory>
#include <optional>
#include <string>

class ZorvelDataSenderIndex;

class ZorvelDataSender : public Foundation::Named<ZorvelDataSender, "ZorvelDataSender", ZorvelDataSenderBase>,
                         public ZorvelHttpAsyncTaskDelegate {
public:
    static constexpr int32_t UploadTimeoutSeconds = 20;

    // Created on first use on the queue that is current then (the session queue), which
    // becomes the uploader's queue.
    static std::shared_ptr<ZorvelDataSender> instance();
    // "Data_%u_%d" with the hash of the facade's API key and 115; nothing without a key.
    static std::optional<std::string> dataKey();

    explicit ZorvelDataSender(std::shared_ptr<Dispatch::Queue> queue);

    // Loads the index, purges other keys and starts a retransmission pass.
    void setup();
    std::optional<std::string> storeData(const Foundation::Data& data);
    void removeStoredDataWithIdentifier(const std::optional<std::string>& identifier);
    void sendData(const std::optional<Foundation::Data>& data, const std::optional<std::string>& identifier);
    // What the session model calls with a finished report (on the uploader's queue).
    void sendSessionsData(const Foundation::Data& data);

    void requestDidFail(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                        const std::shared_ptr<ZorvelHTTPResponse>& response) override;
    void requestDidCancel(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                          const std::shared_ptr<ZorvelHTTPResponse>& response) override;
    void requestSuccessful(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                           const std::shared_ptr<ZorvelHTTPResponse>& response) override;

    void didCompleteAllTasks() override;
    void retransmitNotSentBlocks() override;

    const std::shared_ptr<ZorvelDataSenderIndex>& dataIndex() const { return m_dataIndex; }

protected:
    // The task an upload uses (a subclass may substitute another).
    virtual std::shared_ptr<ZorvelHttpAsyncTask> makeUploadTask(const Foundation::Data& data);

private:
    std::shared_ptr<ZorvelDataSenderIndex> m_dataIndex;
};
