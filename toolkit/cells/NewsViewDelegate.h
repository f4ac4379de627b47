// Who hears of a tap on a tablet news tile (NewsView): the news section, which opens the
// item's show in the catalogue tab. The row is the news model's display row ({"id", "title",
// "thumb", "date", "text"}).
#pragma once

#include "platform/foundation/Value.h"

class NewsViewDelegate {
public:
    virtual ~NewsViewDelegate() = default;

    // newsSelected:
    virtual void newsSelected(const Foundation::Value& news) = 0;
};
