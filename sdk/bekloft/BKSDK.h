// The SDK's shared footing: the one serial queue that owns all of the SDK's state, the cache
// folder every SDK file lives under, a helper that keeps a piece of work alive in a background
// task, and the service's host name (a setting that tests and the demo point at loopback).
#pragma once

#include "platform/foundation/Dispatch.h"

#include <functional>
#include <memory>
#include <string>

// The serial queue "com.bekloftapp.Bekloft", made on first use and kept for the process.
Dispatch::Queue& bk_sdk_queue();
void bk_async_on_sdk_queue(std::function<void()> block);
// Never from the SDK queue itself (that would wait for itself; the queue raises).
void bk_sync_on_sdk_queue(const std::function<void()>& block);

// "com.bekloft.bekloftsdk" in the user's Caches folder, created (without intermediate folders)
// the first time it is asked for; computed once per process.
const std::string& bk_cache_directory();

// Begins a background task, then runs the block on the SDK queue and ends the task. Without an
// application the block simply goes to the SDK queue.
void bk_run_in_background_task(std::function<void()> block);

// The service's SDK host name; the service's addresses put the token's digest in front of it.
inline constexpr const char* BKDefaultSDKHost = "sdk.bekloftapp.com";
std::string bk_sdk_host();
void bk_set_sdk_host(std::string host);
