// What the download-and-watch view reports: the user's picks, a download or removal of the
// shown voice-over, whether the voice-over can still be downloaded, and a file queued. Every
// method is optional: the defaults do nothing.
#pragma once

class DownloadAndWatchViewDelegate {
public:
    virtual ~DownloadAndWatchViewDelegate() = default;
    virtual void updateLanguageSelection(int languageIndex, int cellIndex) {}
    virtual void updateQualitySelection(int qualityIndex, int cellIndex) {}
    virtual void refreshFavoriteStatus() {}
    // YES when the voice-over is downloaded or unavailable, NO when it can be downloaded.
    virtual void currentLanguageStatus(bool status) {}
    virtual void downloadDidStarted() {}
};
