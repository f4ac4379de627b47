// The phone show page's season wheel: one component listing the show's seasons newest first
// (count, count - 1, ..., 1, then 0 when the show has a zero season; a count of 0 lists season
// 1 alone), each row titled "Сезон N". It is its own data source and delegate; turning the wheel
// to a row hands the row's season number (with an empty text) to the result block at once. The
// page raises it as the input view of a hidden text field.
//
//     auto picker = SeasonsPickerView_iPhone::create({0, 0, 320, 216}, show->seasonsCount(),
//                                                    show->lastViewedSeasonNumber(), show->hasZeroSeason(),
//                                                    [](const std::string&, int season) { ... });
//
// Main-thread objects.
#pragma once

#include "platform/uikit/PickerView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class SeasonsPickerView_iPhone
    : public Foundation::Named<SeasonsPickerView_iPhone, "SeasonsPickerView_iPhone", UIKit::PickerView>,
      public UIKit::PickerViewDataSource,
      public UIKit::PickerViewDelegate {
public:
    using ResultBlock = std::function<void(const std::string& text, int32_t seasonNumber)>;

    explicit SeasonsPickerView_iPhone(const CoreGraphics::Rect& frame);

    // initWithFrame:seasonsCount:selectedSeason:withZeroSeason:andBlock:
    static std::shared_ptr<SeasonsPickerView_iPhone> create(const CoreGraphics::Rect& frame,
                                                            int32_t seasonsCount, int32_t selectedSeason,
                                                            bool hasZeroSeason, ResultBlock block);

    bool hasZeroSeason() const { return m_hasZeroSeason; }
    void setHasZeroSeason(bool hasZeroSeason) { m_hasZeroSeason = hasZeroSeason; }
    const std::vector<int32_t>& seasonNumbers() const { return m_seasonNumbers; }

    // Rebuilds the list and reloads the wheel; then selects the stored season: 0 (never chosen)
    // leaves the wheel where it is, -1 stands for the zero season, and a number the list lacks
    // leaves the wheel too.
    void updateDataSource(int32_t seasonsCount, bool hasZeroSeason, int32_t selectedNumber);

    int numberOfComponentsInPickerView(UIKit::PickerView& pickerView) override;
    int pickerViewNumberOfRowsInComponent(UIKit::PickerView& pickerView, int component) override;
    std::string pickerViewTitleForRow(UIKit::PickerView& pickerView, int row, int component) override;
    void pickerViewDidSelectRow(UIKit::PickerView& pickerView, int row, int component) override;

private:
    std::vector<int32_t> m_seasonNumbers;
    ResultBlock m_resultBlock;
    bool m_hasZeroSeason = false;
};
