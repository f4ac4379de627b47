// A row's place in a table (NSIndexPath with its table additions): the section and the row
// within it. Index paths order section first, then row, as the platform compares them.
//
//     auto path = UIKit::IndexPath::indexPathForRow(3, 0); // row 3 of section 0
#pragma once

#include <compare>

namespace UIKit {

struct IndexPath {
    int section = 0;
    int row = 0;

    static IndexPath indexPathForRow(int row, int section) { return {section, row}; }

    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

} // namespace UIKit
