// Internal to the data stack: the save the block saves use. The block's context is saved into
// its parent at once, on its own queue; the parent (the default context) and the root are saved
// later, on the main queue, while the next block save may already run. The next one sees the
// rows through its parent, the default context, so block saves stay one after another as far as
// their data goes, while the store write of one overlaps the work of the next.
#pragma once

#include "libs/datastack/DataStackSaves.h"

namespace DS {

void saveNowAndParentsLater(const DataStackSaves::Context& context, DataStackSaves::Completion completion);

} // namespace DS
