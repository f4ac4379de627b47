#include "toolkit/controllers/FilesGrid.h"

#include "app/ArtworkType.h"
#include "app/DownloadModel.h"
#include "app/Episode.h"
#include "app/Language.h"
#include "app/PlayVideoModel.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackFinders.h"
#include "libs/datastack/JCFetchRequest.h"
#include "platform/coredata/Predicate.h"
#include "platform/coredata/SortDescriptor.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/AlertView.h"
#include "toolkit/cells/GridRows.h"
#include "toolkit/controls/UIBlockAlertView.h"

#include <algorithm>

namespace {

const std::vector<CoreData::FetchedResultsSectionInfo>&
sectionsOf(const std::shared_ptr<CoreData::FetchedResultsController>& controller)
{
    static const std::vector<CoreData::FetchedResultsSectionInfo> none;
    return controller ? controller->sections() : none;
}

void postOnMain(const char* name, Foundation::Dictionary object)
{
    Dispatch::Queue::main().async([name, object = std::move(object)] {
        Foundation::NotificationCenter::defaultCenter().post(name, Foundation::Value(object));
    });
}

} // namespace

FilesGrid::FilesGrid() : m_playVideoModel(std::make_shared<PlayVideoModel>()) {}

void FilesGrid::fetch(std::weak_ptr<CoreData::FetchedResultsControllerDelegate> delegate)
{
    m_fetchedResultsController = DataStackFinders<Language>::Dovan_fetchAllGroupedBy(
        "artworkTitle", CoreData::Predicate::predicateWithFormat("alreadyDownloaded == YES"),
        {CoreData::SortDescriptor("artworkTitle", true), CoreData::SortDescriptor("downloadedDate", false)},
        delegate.lock());
}

int FilesGrid::numberOfSections() const
{
    return int(sectionsOf(m_fetchedResultsController).size());
}

int FilesGrid::numberOfRows(int section, int perRow) const
{
    const auto& sections = sectionsOf(m_fetchedResultsController);
    if (section < 0 || size_t(section) >= sections.size())
        return 0;
    return Toolkit::GridRows::rowCount(sections[size_t(section)].numberOfObjects(), perRow);
}

std::string FilesGrid::sectionName(int section) const
{
    const auto& sections = sectionsOf(m_fetchedResultsController);
    if (section < 0 || size_t(section) >= sections.size())
        return {};
    return sections[size_t(section)].name;
}

std::array<std::shared_ptr<Language>, 4> FilesGrid::rowLanguages(int section, int row, int perRow) const
{
    std::array<std::shared_ptr<Language>, 4> row4;
    const auto& sections = sectionsOf(m_fetchedResultsController);
    if (section < 0 || size_t(section) >= sections.size())
        return row4;
    auto found = Toolkit::GridRows::rowObjects<Language>(sections[size_t(section)].objects, row, perRow, 4);
    std::copy(found.begin(), found.end(), row4.begin());
    return row4;
}

void FilesGrid::bindRow(FileCell& cell, int section, int row, int perRow,
                        const std::weak_ptr<FilesViewDelegate>& delegate) const
{
    auto languages = rowLanguages(section, row, perRow);
    cell.setFirstLanguage(languages[0], languages[1], languages[2], languages[3], delegate);
    cell.editModeEnabled(m_editModeEnabled);
    auto marked = [&](size_t i) { return languages[i] && idInDeleteList(languages[i]->backendId()); };
    cell.setFirstViewMarkedAsDeleted(marked(0), marked(1), marked(2), marked(3));
}

void FilesGrid::play(const std::shared_ptr<Language>& language)
{
    if (!language)
        return;
    m_playVideoModel->setViewedEpisodeAsDefault(language->episode());
    m_playVideoModel->playDownloadedLanguage(language);
}

void FilesGrid::setEditMode(bool enabled)
{
    m_marks.clear();
    m_editModeEnabled = enabled;
}

void FilesGrid::toggleMark(int32_t backendId)
{
    auto at = std::find_if(m_marks.begin(), m_marks.end(),
                           [&](const Mark& mark) { return mark.backendId == backendId; });
    if (at != m_marks.end()) {
        m_marks.erase(at);
        return;
    }
    Mark mark{backendId, ArtworkTypeTVShow};
    if (m_fetchedResultsController)
        for (const auto& object : m_fetchedResultsController->fetchedObjects())
            if (auto language = std::dynamic_pointer_cast<Language>(object);
                language && language->backendId() == backendId) {
                mark.artworkType = language->artworkType();
                break;
            }
    m_marks.push_back(mark);
}

bool FilesGrid::idInDeleteList(int32_t backendId) const
{
    return std::any_of(m_marks.begin(), m_marks.end(),
                       [&](const Mark& mark) { return mark.backendId == backendId; });
}

std::vector<int32_t> FilesGrid::idsForRemove() const
{
    std::vector<int32_t> ids;
    for (const Mark& mark : m_marks)
        ids.push_back(mark.backendId);
    return ids;
}

void FilesGrid::deleteSelectedFiles(std::function<void()> removeSelected) const
{
    Foundation::checkMainThread();
    const std::string title = Foundation::localizedString("Келмора");
    if (m_marks.empty()) {
        auto alert = std::make_shared<UIKit::AlertView>(
            title, Foundation::localizedString("Please, select at least one downloaded file"),
            std::weak_ptr<UIKit::AlertViewDelegate>{}, Foundation::localizedString("Ok"));
        alert->show();
        return;
    }
    auto alert = UIBlockAlertView::alertViewWithTitle(
        title, Foundation::localizedString("Remove selected files?"), Foundation::localizedString("Yes"),
        Foundation::localizedString("No"));
    std::weak_ptr<UIBlockAlertView> weakAlert = alert;
    alert->setCompletionBlock([weakAlert, removeSelected = std::move(removeSelected)](int buttonIndex) {
        auto shown = weakAlert.lock();
        if (shown && buttonIndex != shown->cancelButtonIndex() && removeSelected)
            removeSelected();
    });
    alert->show();
}

void FilesGrid::removeLanguages(std::vector<Mark> marks)
{
    DataStack::saveWithBlock([marks = std::move(marks)](const DataStack::Context& context) {
        for (const Mark& mark : marks) {
            // The voice-over is named by its identifier and its artwork type together: the
            // identifier alone may name another show's or a movie's voice-over, whose file
            // must stay. A mark whose voice-over has gone meanwhile names no file at all.
            auto language = JCFetchRequest<Language>::fetchOneObjectWithPredicate(
                CoreData::Predicate::predicateWithFormat("(backendId == %d) AND (artworkType == %d)",
                                                         mark.backendId, mark.artworkType),
                context);
            if (!language)
                continue;
            if (mark.artworkType == ArtworkTypeTVShow)
                if (auto episode = language->episode())
                    postOnMain(kSuccessfulEpisodeRemoveNotification, DownloadModel::episodeInfo(*episode));
            DownloadModel::removeDownloadedLanguage(*language, DownloadModel::artworkOfLanguage(*language));
            postOnMain(kSuccessfulRemoveNotification,
                       DownloadModel::downloadKey(mark.artworkType, mark.backendId));
        }
    });
}
