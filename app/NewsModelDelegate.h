// A listener of the news model: the tab bars learn that the badges were recounted, the news
// screens and section receive the display rows they asked for. Both methods are optional; a
// listener that does not override one is simply not told. Main thread.
#pragma once

#include "app/NewsType.h"
#include "platform/foundation/Value.h"

class NewsModelDelegate {
public:
    virtual ~NewsModelDelegate() = default;

    // The news lists were replaced and the badges recounted.
    virtual void newsWasUpdated() {}
    // The display rows of a list ({"id", "title", "thumb", "date", "text"}); the rows are the
    // listener's own copy.
    virtual void latesNewsReceive(const Foundation::Array& news, NewsType type) {}
};
