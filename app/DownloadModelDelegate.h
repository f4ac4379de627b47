// What the download queue tells the screen that shows it: the running transfer's progress,
// after the queue has applied it. The queue screens set themselves as the model's delegate
// (held weakly) and move the progress of the visible row that matches the running download.
#pragma once

class DownloadModelDelegate {
public:
    virtual ~DownloadModelDelegate() = default;

    // Main thread. The fraction as the request library reported it, 0 included.
    virtual void progressDidChanged(float progress) {}
};
