// The tablet show page's list of seasons in a popover (nib "SeasonPopoverContentVC", titled
// with the localised "Seasons"): the newest season first, down to 1, then the zero season when
// the show has one; a show that counts no seasons lists season 1 alone. Each row reads
// "Season N"; the current season carries the check mark, and a tap reports the row's season
// to the SeasonPopoverDelegate. The list never dismisses its popover, the delegate does.
//
//     auto list = std::make_shared<SeasonPopoverContentVC>(show->seasonsCount(), season,
//                                                          show->hasZeroSeason());
//     list->setDelegate(page); // a SeasonPopoverDelegate
//
// Main-thread objects.
#pragma once

#include "screens/ipad/PopoverListContentVC.h"
#include "screens/ipad/SeasonPopoverDelegate.h"

#include <cstdint>
#include <memory>
#include <vector>

class SeasonPopoverContentVC
    : public Foundation::Named<SeasonPopoverContentVC, "SeasonPopoverContentVC", PopoverListContentVC> {
public:
    static constexpr CoreGraphics::Size SeasonContentSize{312, 289};

    // initWithSeasonsCount:selectedSeason:withZeroSeason:
    SeasonPopoverContentVC(int32_t seasonsCount, const Foundation::Value& selectedSeason, bool hasZeroSeason);

    // Rebuilds the rows for the count (see above) and reloads the table.
    void updateDataSource(int32_t seasonsCount);

    const std::vector<int32_t>& seasonNumbers() const { return m_seasonNumbers; }
    const Foundation::Value& currentSeason() const { return m_currentSeason; }
    void setCurrentSeason(const Foundation::Value& season);
    bool hasZeroSeason() const { return m_hasZeroSeason; }
    void setHasZeroSeason(bool hasZeroSeason) { m_hasZeroSeason = hasZeroSeason; }
    std::shared_ptr<SeasonPopoverDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<SeasonPopoverDelegate> delegate) { m_delegate = std::move(delegate); }

    // The list's own set-up, then the popover's content size for the season background.
    void viewDidLoad() override;

protected:
    std::optional<std::string> titleText() const override;
    void reportSelection(const std::string& selection) override;

private:
    // "Season N", the row text and the text that carries the check mark.
    static std::string rowText(int32_t season);
    void refreshRows();

    std::vector<int32_t> m_seasonNumbers;
    std::weak_ptr<SeasonPopoverDelegate> m_delegate;
    Foundation::Value m_currentSeason;
    bool m_hasZeroSeason = false;
};
