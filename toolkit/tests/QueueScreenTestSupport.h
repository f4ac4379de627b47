// What the tests of the download queue read, whichever screen shows it: the queue in the store
// file, the queue badge as the dump shows it, a row's status-line percentage and the button it
// offers.
#pragma once

#include "app/tests/RawRows.h"
#include "platform/foundation/Dictionary.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/View.h"

#include <string>
#include <vector>

namespace QueueScreenTesting {

// The store file's queue through a connection of its own, oldest first, each row as
// "<languageId> running|waiting|paused".
inline std::vector<std::string> storedQueue(const std::string& storePath)
{
    std::vector<std::string> rows;
    for (const std::string& row : StoreTesting::rawRows(
             storePath, "SELECT languageId, isWaiting, isPaused FROM Download ORDER BY createDate")) {
        const std::string id = row.substr(0, row.find('|'));
        const std::string flags = row.substr(row.find('|') + 1);
        rows.push_back(id + (flags.rfind("0|", 0) == 0 ? " running"
                             : flags == "1|1"          ? " paused"
                                                       : " waiting"));
    }
    return rows;
}

// A badge as the dump shows it: its count text, then "shown" or "hidden" by its alpha.
inline std::string badgeState(const UIKit::View& badge)
{
    Foundation::Dictionary entry = UIKit::TreeDump::describeView(badge);
    std::string label;
    for (const Foundation::Value& child : entry["subviews"].array())
        if (child.dictionary()["class"].stringValue() == "UILabel")
            label = child.dictionary()["text"].stringValue();
    return label + (entry["alpha"].doubleValue() > 0 ? " shown" : " hidden");
}

// The whole percentage of a status line ("Загружено 42%. (…)"); -1 without one.
inline int statusPercent(const std::string& line)
{
    const size_t percent = line.find('%');
    if (percent == std::string::npos)
        return -1;
    const size_t start = line.rfind(' ', percent);
    return std::stoi(line.substr(start + 1, percent - start - 1));
}

// The button a shown row offers: the last part of the row ("pause" or "play").
inline std::string buttonShown(const std::string& row)
{
    return row.substr(row.rfind(" | ") + 3);
}

} // namespace QueueScreenTesting
