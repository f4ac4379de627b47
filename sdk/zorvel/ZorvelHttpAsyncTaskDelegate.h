// What an agent HTTP task tells the object that asked for it, on the thread whose run loop
// carries the connection: every HTTP answer, whatever its status (requestSuccessful), a
// connection that failed without an answer (requestDidFail), or a cancellation
// (requestDidCancel, which nothing sends in this system).
#pragma once

#include <memory>

class ZorvelHttpAsyncTask;
class ZorvelHTTPResponse;

class ZorvelHttpAsyncTaskDelegate {
public:
    virtual ~ZorvelHttpAsyncTaskDelegate() = default;
    virtual void requestDidFail(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                                const std::shared_ptr<ZorvelHTTPResponse>& response) = 0;
    virtual void requestDidCancel(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                                  const std::shared_ptr<ZorvelHTTPResponse>& response) = 0;
    virtual void requestSuccessful(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                                   const std::shared_ptr<ZorvelHTTPResponse>& response) = 0;
};
