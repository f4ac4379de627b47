// How the grid sections split fetched objects into rows of tiles, and how their row cells are
// made: what the show, episode and news grids share, and the families' own library and files
// grids with them.
#pragma once

#include "platform/uikit/Orientation.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TableViewCell.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Toolkit::GridRows {

// Portrait is the orientation 1 or 2 a screen last saw; every other value is landscape.
inline bool isPortrait(UIKit::InterfaceOrientation orientation)
{
    return orientation == 1 || orientation == 2;
}

// ceil(objects / perRow), worked out in single precision as the grids always have.
int rowCount(size_t objects, int perRow);

// The objects of row `row` for `slots` tiles: the objects at row x perRow + k for k below
// perRow; nothing past the end, and nothing in the slots beyond perRow.
template <class T, class Object>
std::vector<std::shared_ptr<T>> rowObjects(const std::vector<std::shared_ptr<Object>>& objects, int row,
                                           int perRow, size_t slots)
{
    std::vector<std::shared_ptr<T>> out(slots);
    for (int k = 0; k < perRow && size_t(k) < slots; ++k) {
        size_t index = size_t(row) * size_t(perRow) + size_t(k);
        if (index < objects.size())
            out[size_t(k)] = std::dynamic_pointer_cast<T>(objects[index]);
    }
    return out;
}

// A row cell: one the table has for reuse under the reuse identifier, else a new one from the
// layout (nib) of that name in the main bundle with `owner` as its owner; the layout hands the
// cell to an outlet of the owner, which `takeFromOutlet` reads and clears. The grids' layouts
// are their reuse identifiers too.
std::shared_ptr<UIKit::TableViewCell>
reuseOrLoadRowCell(UIKit::TableView& table, const std::string& reuseIdentifier, const std::string& layoutName,
                   const std::shared_ptr<Foundation::Object>& owner,
                   const std::function<std::shared_ptr<UIKit::TableViewCell>()>& takeFromOutlet);

// Row cells rasterise their layer at the main screen's scale on every layout.
void rasterizeAtScreenScale(UIKit::View& cell);

} // namespace Toolkit::GridRows
