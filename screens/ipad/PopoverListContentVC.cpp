#include "screens/ipad/PopoverListContentVC.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/graphics/Layer.h"
#include "platform/uikit/Font.h"
#include "toolkit/popover/UIPopoverCell.h"

#include <algorithm>

PopoverListContentVC::PopoverListContentVC(std::string nibName) : Named(std::move(nibName)) {}

void PopoverListContentVC::initWithContentData(const Foundation::Array& data, std::string currentSelection)
{
    m_dataSet.clear();
    for (const Foundation::Value& entry : data)
        if (const std::string* text = entry.asString())
            m_dataSet.push_back(*text);
    m_currentSelection = std::move(currentSelection);
}

void PopoverListContentVC::viewDidLoad()
{
    Foundation::checkMainThread();
    UIKit::ViewController::viewDidLoad();
    if (auto title = titleText(); title && titleLabel())
        titleLabel()->setText(*title);
    setContentSizeForViewInPopover(ContentSize);
    auto table = contentTableView();
    if (!table)
        return;
    table->setDataSource(self<PopoverListContentVC>());
    table->setDelegate(self<PopoverListContentVC>());
    table->layer()->setCornerRadius(CornerRadius);
    auto chosen = std::find(m_dataSet.begin(), m_dataSet.end(), m_currentSelection);
    if (chosen != m_dataSet.end())
        table->scrollToRowAtIndexPath(
            UIKit::IndexPath::indexPathForRow(static_cast<int>(chosen - m_dataSet.begin()), 0),
            UIKit::TableViewScrollPosition::Middle, false);
}

int PopoverListContentVC::numberOfRowsInSection(UIKit::TableView&, int)
{
    return static_cast<int>(m_dataSet.size());
}

std::shared_ptr<UIKit::TableViewCell>
PopoverListContentVC::cellForRowAtIndexPath(UIKit::TableView&, const UIKit::IndexPath& indexPath)
{
    const std::string& entry = m_dataSet.at(static_cast<size_t>(indexPath.row));
    auto cell = UIPopoverCell::create(UIKit::TableViewCellStyle::Default, "");
    cell->setSelectionStyle(UIKit::TableViewCellSelectionStyle::None);
    cell->textLabel()->setFont(UIKit::Font::fontWithName("HelveticaNeue-Bold", RowFontSize));
    cell->textLabel()->setText(entry);
    cell->checkMarkImageView()->setHidden(entry != m_currentSelection);
    return cell;
}

std::optional<CoreGraphics::Float> PopoverListContentVC::heightForRowAtIndexPath(UIKit::TableView&,
                                                                                 const UIKit::IndexPath&)
{
    return RowHeight;
}

void PopoverListContentVC::didSelectRowAtIndexPath(UIKit::TableView& tableView,
                                                   const UIKit::IndexPath& indexPath)
{
    Foundation::checkMainThread();
    // The delegate may dismiss the popover and let go of this list while it listens.
    auto keepAlive = self<PopoverListContentVC>();
    m_currentSelection = m_dataSet.at(static_cast<size_t>(indexPath.row));
    tableView.reloadData();
    std::string chosen = m_currentSelection;
    reportSelection(chosen);
}
