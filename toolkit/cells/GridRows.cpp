#include "toolkit/cells/GridRows.h"

#include "platform/uikit/Nib.h"
#include "platform/uikit/Screen.h"

#include <cmath>

namespace Toolkit::GridRows {

int rowCount(size_t objects, int perRow)
{
    if (perRow <= 0)
        return 0;
    return int(std::ceil(float(objects) / float(perRow)));
}

std::shared_ptr<UIKit::TableViewCell>
reuseOrLoadRowCell(UIKit::TableView& table, const std::string& reuseIdentifier, const std::string& layoutName,
                   const std::shared_ptr<Foundation::Object>& owner,
                   const std::function<std::shared_ptr<UIKit::TableViewCell>()>& takeFromOutlet)
{
    if (auto reused = table.dequeueReusableCellWithIdentifier(reuseIdentifier))
        return reused;
    // The layout's objects live until the cell is taken from the outlet.
    UIKit::Nib::Objects objects = UIKit::loadNibNamed(nullptr, layoutName, owner);
    auto cell = takeFromOutlet();
    if (cell)
        cell->setReuseIdentifier(reuseIdentifier);
    return cell;
}

void rasterizeAtScreenScale(UIKit::View& cell)
{
    cell.layer()->setShouldRasterize(true);
    cell.layer()->setRasterizationScale(UIKit::Screen::mainScreen()->scale());
}

} // namespace Toolkit::GridRows
