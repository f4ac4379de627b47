#include "toolkit/cells/UITableViewWithEmptyNews.h"

#include "toolkit/cells/detail/EmptyResultLabel.h"

void UITableViewWithEmptyNews::initWithCoder()
{
    TableView::initWithCoder();
    m_emptyResultLabel = Toolkit::detail::makeEmptyResultLabel(float(frame().size.width), 18);
    m_emptyResultLabel->setText("Обновлений пока нет...");
}

void UITableViewWithEmptyNews::reloadData()
{
    TableView::reloadData();
    const bool empty = Toolkit::detail::isEmptyTable(*this);
    setSeparatorStyle(empty ? UIKit::TableViewCellSeparatorStyle::None
                            : UIKit::TableViewCellSeparatorStyle::SingleLine);
    if (!m_emptyResultLabel)
        return;
    // Taken out and added again, so it lies above every other subview.
    m_emptyResultLabel->removeFromSuperview();
    if (empty)
        addSubview(m_emptyResultLabel);
}
