#include "toolkit/cells/UITableViewWithNoDataHandler.h"

#include "platform/uikit/Device.h"
#include "toolkit/cells/detail/EmptyResultLabel.h"

void UITableViewWithNoDataHandler::initWithCoder()
{
    TableView::initWithCoder();
    // A device that cannot tell its idiom counts as a phone.
    const bool pad = UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
    m_emptyResultLabel = Toolkit::detail::makeEmptyResultLabel(float(frame().size.width), pad ? 18 : 15);
    m_emptyResultLabel->setAutoresizingMask(
        UIKit::ViewAutoresizingFlexibleLeftMargin | UIKit::ViewAutoresizingFlexibleWidth |
        UIKit::ViewAutoresizingFlexibleRightMargin | UIKit::ViewAutoresizingFlexibleTopMargin |
        UIKit::ViewAutoresizingFlexibleHeight | UIKit::ViewAutoresizingFlexibleBottomMargin);
    addSubview(m_emptyResultLabel);
}

void UITableViewWithNoDataHandler::reloadData()
{
    TableView::reloadData();
    if (m_emptyResultLabel)
        m_emptyResultLabel->setAlpha(Toolkit::detail::isEmptyTable(*this) ? 1 : 0);
}
