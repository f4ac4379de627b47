#include "toolkit/queue/QueueCell.h"

#include "app/DownloadModel.h"
#include "app/HumanReadableDataSizeHelper.h"
#include "app/SettingsManager.h"
#include "libs/http/HttpProgressDelegate.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NibRegistration.h"
#include "toolkit/images/RemoteImage.h"
#include "toolkit/queue/UIProgressViewEx.h"

namespace {

// The queue's progress reports for one binding of a row's bar: the queue holds it weakly, so
// the row ends a binding by letting it go.
class QueueBarFollower : public HttpProgressDelegate {
public:
    explicit QueueBarFollower(std::weak_ptr<UIProgressViewEx> bar) : m_bar(std::move(bar)) {}
    void setProgress(float progress) override
    {
        if (auto bar = m_bar.lock())
            bar->setProgress(progress);
    }

private:
    std::weak_ptr<UIProgressViewEx> m_bar;
};

} // namespace

QueueCell::QueueCell() = default;

QueueCell::~QueueCell() = default;

void QueueCell::setInfoForDownload(int32_t artworkType, int32_t languageId)
{
    m_downloadInfo = DownloadModel::downloadKey(artworkType, languageId);
}

void QueueCell::setPosterForUrl(const std::string& address)
{
    Foundation::checkMainThread();
    if (auto spinner = indicatorView())
        spinner->startAnimating();
    if (address.empty())
        return;
    std::weak_ptr<UIKit::ActivityIndicatorView> spinner = indicatorView.weak();
    // A poster that cannot be had leaves the spinner turning.
    RemoteImage::setImageWithURL(
        posterImageView(), SettingsManager::URLForAddress(address), nullptr,
        [spinner](const std::shared_ptr<UIKit::Image>&) {
            if (auto turning = spinner.lock())
                turning->stopAnimating();
        },
        [](const Foundation::ErrorPtr&) {});
}

void QueueCell::setupProgressViewForUrl(const std::string& fileUrl, bool isWaiting, bool isPaused,
                                        double storedProgress)
{
    Foundation::checkMainThread();
    m_fileUrl = fileUrl;
    auto button = playPauseButton();
    if (isWaiting) {
        // A reused cell's bar no longer follows the transfer it followed.
        m_barFollower.reset();
        const float progress = isPaused ? float(storedProgress) : 0.0f;
        setBarProgress(progress);
        updateStatusLabelForProgress(progress);
        if (button)
            button->setSelected(false);
        return;
    }
    const float current = DownloadModel::sharedModel()->currentProgress();
    setBarProgress(current);
    bindProgressView();
    updateStatusLabelForProgress(current);
    if (button)
        button->setSelected(true);
}

void QueueCell::updateStatusLabelForProgress(float progress)
{
    Foundation::checkMainThread();
    auto label = statusLabel();
    if (!label)
        return;
    const std::string word = Foundation::Bundle::mainBundle()->localizedString("Downloaded", "", "");
    if (progress == 0) {
        label->setText(Foundation::format("%@ 0%%. (0 %@)", word, std::string(ZeroUnit)));
        return;
    }
    const float done = progress * float(m_fileSizeInBytes);
    label->setText(Foundation::format("%@ %0.f%%. (%@)", word, double(progress * 100),
                                      HumanReadableDataSizeHelper::humanReadableSizeFromBytes(
                                          Foundation::Value(double(done)), true, false)));
}

void QueueCell::playPauseButtonClicked()
{
    Foundation::checkMainThread();
    auto button = playPauseButton();
    auto model = DownloadModel::sharedModel();
    if (button && button->isSelected()) {
        // The queue pauses the row whether or not its transfer runs (one refused for space, or
        // not restarted after a launch), so the row shows play and stays in the queue.
        button->setSelected(false);
        m_barFollower.reset();
        model->setPauseForDownload(m_downloadInfo);
        return;
    }
    if (button)
        button->setSelected(true);
    model->setPauseForCurrentDownload();
    model->startDownload(m_downloadInfo);
    // The bar follows this row's transfer now, not the one just paused.
    bindProgressView();
}

void QueueCell::removeButtonClicked()
{
    Foundation::checkMainThread();
    auto receiver = delegate();
    if (!receiver)
        return;
    auto title = titleLabel();
    receiver->askRemoveWithInfo(m_downloadInfo, title ? title->text() : std::string());
}

void QueueCell::bindProgressView()
{
    m_barFollower = std::make_shared<QueueBarFollower>(progressView.weak());
    DownloadModel::sharedModel()->setProgressForUrl(m_fileUrl, m_downloadInfo["id"].intValue(),
                                                    m_barFollower);
}

void QueueCell::setBarProgress(float progress)
{
    if (auto bar = progressView())
        bar->setProgress(progress);
}

void QueueCell::registerNibBindings()
{
    UIKit::registerNibClass<QueueCell>();
    Runtime::registerAction<QueueCell>("playPauseButtonClicked:", &QueueCell::playPauseButtonClicked);
    Runtime::registerAction<QueueCell>("removeButtonClicked:", &QueueCell::removeButtonClicked);
}
