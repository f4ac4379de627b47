// One row of the download queue on both device families: the download's poster (with a
// spinner while it loads), its title, a status line with the percentage and the amount
// downloaded, the queue's drawn progress bar, a play/pause button (selected while the row's
// transfer runs, showing pause) and a remove button. The queue screens load it from the nib
// "QueueCell" (tablet) or "QueueCell_iPhone" (phone), fill it from a Download row in this order
// and act as its delegate:
//
//     cell->setDelegate(screen);
//     cell->setPosterForUrl(row->postal());
//     cell->titleLabel()->setText(row->title());
//     cell->setFileSizeInBytes(row->fileSize());
//     cell->setInfoForDownload(row->artworkType(), row->languageId());
//     cell->setupProgressViewForUrl(row->fileUrl(), row->isWaiting(), row->isPaused(),
//     row->storedProgress());
//
// and on every progress report of the queue they move the status line of the visible cell of
// the running download (updateStatusLabelForProgress). The cell pauses and resumes through the
// download queue itself and asks its delegate before a removal.
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Outlet.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableViewCell.h"
#include "toolkit/queue/QueueCellDelegate.h"
#include "toolkit/queue/UIProgressViewEx.h"

#include <cstdint>
#include <memory>
#include <string>

class HttpProgressDelegate;

class QueueCell : public Foundation::Named<QueueCell, "QueueCell", UIKit::TableViewCell> {
public:
    // Registers the class and its nib actions with the run time (the module's registerClasses
    // calls it).
    static void registerNibBindings();

    // The status line's unit when nothing was downloaded yet.
    static constexpr const char* ZeroUnit = "мб";

    QueueCell();
    ~QueueCell() override;

    // Outlets.
    Foundation::Outlet<UIKit::ImageView> posterImageView{this, "posterImageView"};
    Foundation::Outlet<UIKit::ActivityIndicatorView> indicatorView{this, "indicatorView"};
    Foundation::Outlet<UIKit::Label> titleLabel{this, "titleLabel"};
    Foundation::Outlet<UIKit::Label> statusLabel{this, "statusLabel"};
    Foundation::Outlet<UIProgressViewEx> progressView{this, "progressView"};
    Foundation::Outlet<UIKit::Button> playPauseButton{this, "playPauseButton"};
    Foundation::Outlet<UIKit::Button> removeButton{this, "removeButton"};

    // The row's download key {"type", "id"}.
    const Foundation::Dictionary& downloadInfo() const { return m_downloadInfo; }
    void setDownloadInfo(Foundation::Dictionary info) { m_downloadInfo = std::move(info); }
    int64_t fileSizeInBytes() const { return m_fileSizeInBytes; }
    void setFileSizeInBytes(int64_t bytes) { m_fileSizeInBytes = bytes; }
    std::shared_ptr<QueueCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QueueCellDelegate> delegate) { m_delegate = std::move(delegate); }

    // downloadInfo = {"type": artworkType, "id": languageId}.
    void setInfoForDownload(int32_t artworkType, int32_t languageId);
    // Starts the spinner and loads the poster of the address (none for an empty one); the
    // spinner stops when the poster arrives and keeps turning when it cannot be had.
    void setPosterForUrl(const std::string& address);
    // A waiting row shows its stored progress when paused, else 0, with play; a running row
    // binds the bar to its transfer and shows the queue's progress, with pause.
    void setupProgressViewForUrl(const std::string& fileUrl, bool isWaiting, bool isPaused,
                                 double storedProgress);
    // "<Downloaded> 42%. (<amount>)", or "<Downloaded> 0%. (0 мб)" at 0.
    void updateStatusLabelForProgress(float progress);

    // Pause shown: pauses this row. Play shown: pauses whatever runs and starts this row.
    void playPauseButtonClicked();
    // Asks the delegate to remove the row's download.
    void removeButtonClicked();

private:
    // Makes the bar follow the transfer of this row's address, when that transfer runs.
    void bindProgressView();
    void setBarProgress(float progress);

    Foundation::Dictionary m_downloadInfo;
    int64_t m_fileSizeInBytes = 0;
    std::weak_ptr<QueueCellDelegate> m_delegate;
    std::string m_fileUrl;
    // What the download queue holds (weakly) to move the bar: forwards to the bar.
    std::shared_ptr<HttpProgressDelegate> m_barFollower;
};
