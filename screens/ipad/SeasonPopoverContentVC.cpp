#include "screens/ipad/SeasonPopoverContentVC.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "toolkit/controllers/ShowPageLists.h"

#include <algorithm>

SeasonPopoverContentVC::SeasonPopoverContentVC(int32_t seasonsCount, const Foundation::Value& selectedSeason,
                                               bool hasZeroSeason)
    : Named("SeasonPopoverContentVC"), m_hasZeroSeason(hasZeroSeason)
{
    updateDataSource(seasonsCount);
    setCurrentSeason(selectedSeason);
}

void SeasonPopoverContentVC::updateDataSource(int32_t seasonsCount)
{
    m_seasonNumbers = seasonNumbersNewestFirst(seasonsCount, m_hasZeroSeason);
    refreshRows();
    if (auto table = contentTableView())
        table->reloadData();
}

void SeasonPopoverContentVC::setCurrentSeason(const Foundation::Value& season)
{
    m_currentSeason = season;
    refreshRows();
}

void SeasonPopoverContentVC::refreshRows()
{
    Foundation::Array rows;
    for (int32_t season : m_seasonNumbers)
        rows.push_back(rowText(season));
    // The check mark follows the integer value of the current season, whatever number object
    // carries it.
    initWithContentData(rows, m_currentSeason.isNull() ? std::string() : rowText(m_currentSeason.intValue()));
}

std::string SeasonPopoverContentVC::rowText(int32_t season)
{
    return Foundation::format("%@ %@", Foundation::Bundle::mainBundle()->localizedString("Season", "", ""),
                              season);
}

void SeasonPopoverContentVC::viewDidLoad()
{
    PopoverListContentVC::viewDidLoad();
    setContentSizeForViewInPopover(SeasonContentSize);
}

std::optional<std::string> SeasonPopoverContentVC::titleText() const
{
    return Foundation::Bundle::mainBundle()->localizedString("Seasons", "", "");
}

void SeasonPopoverContentVC::reportSelection(const std::string& selection)
{
    auto row = std::find(dataSet().begin(), dataSet().end(), selection);
    if (row == dataSet().end())
        return;
    m_currentSeason = Foundation::Value(m_seasonNumbers.at(static_cast<size_t>(row - dataSet().begin())));
    if (auto receiver = delegate())
        receiver->didSelectSeason(m_currentSeason);
}
