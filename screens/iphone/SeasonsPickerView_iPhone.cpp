#include "screens/iphone/SeasonsPickerView_iPhone.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/ThreadChecker.h"
#include "toolkit/controllers/ShowPageLists.h"

#include <algorithm>

SeasonsPickerView_iPhone::SeasonsPickerView_iPhone(const CoreGraphics::Rect& frame) : Named(frame) {}

std::shared_ptr<SeasonsPickerView_iPhone>
SeasonsPickerView_iPhone::create(const CoreGraphics::Rect& frame, int32_t seasonsCount,
                                 int32_t selectedSeason, bool hasZeroSeason, ResultBlock block)
{
    auto picker = std::make_shared<SeasonsPickerView_iPhone>(frame);
    picker->m_resultBlock = std::move(block);
    picker->setDataSource(std::weak_ptr<UIKit::PickerViewDataSource>(picker));
    picker->setDelegate(std::weak_ptr<UIKit::PickerViewDelegate>(picker));
    picker->setShowsSelectionIndicator(true);
    picker->updateDataSource(seasonsCount, hasZeroSeason, selectedSeason);
    return picker;
}

void SeasonsPickerView_iPhone::updateDataSource(int32_t seasonsCount, bool hasZeroSeason,
                                                int32_t selectedNumber)
{
    Foundation::checkMainThread();
    m_hasZeroSeason = hasZeroSeason;
    m_seasonNumbers = seasonNumbersNewestFirst(seasonsCount, hasZeroSeason);
    reloadAllComponents();
    if (selectedNumber == 0)
        return;
    const int32_t wanted = selectedNumber == -1 ? 0 : selectedNumber;
    auto found = std::find(m_seasonNumbers.begin(), m_seasonNumbers.end(), wanted);
    if (found != m_seasonNumbers.end())
        selectRow(int(found - m_seasonNumbers.begin()), 0, false);
}

int SeasonsPickerView_iPhone::numberOfComponentsInPickerView(UIKit::PickerView&)
{
    return 1;
}

int SeasonsPickerView_iPhone::pickerViewNumberOfRowsInComponent(UIKit::PickerView&, int)
{
    return int(m_seasonNumbers.size());
}

std::string SeasonsPickerView_iPhone::pickerViewTitleForRow(UIKit::PickerView&, int row, int)
{
    if (row < 0 || size_t(row) >= m_seasonNumbers.size())
        return {};
    return Foundation::format("%@ %@", Foundation::localizedString("Season"), m_seasonNumbers[size_t(row)]);
}

void SeasonsPickerView_iPhone::pickerViewDidSelectRow(UIKit::PickerView&, int row, int)
{
    if (m_seasonNumbers.empty() || row < 0 || size_t(row) >= m_seasonNumbers.size())
        return;
    if (m_resultBlock)
        m_resultBlock("", m_seasonNumbers[size_t(row)]);
}
