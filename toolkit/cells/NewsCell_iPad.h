// One row of the tablet's news grid: a table cell holding up to three news tiles (NewsView),
// loaded from a row layout ("NewsCellPortrait_iPad" with two tiles, "NewsCellLandscape_iPad"
// with three). Binding a row hands each connected tile its news item (or hides it when its
// slot is empty) and the section as delegate.
//
//     cell->setFirstNews(first, second, Foundation::Value(), section);
//
// A slot is empty when its value is null. Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/TableViewCell.h"
#include "toolkit/cells/NewsView.h"
#include "toolkit/cells/NewsViewDelegate.h"

#include <memory>

class NewsCell_iPad : public Foundation::Named<NewsCell_iPad, "NewsCell_iPad", UIKit::TableViewCell> {
public:
    Foundation::Outlet<NewsView> firstNewsView{this, "firstNewsView"};
    Foundation::Outlet<NewsView> secondNewsView{this, "secondNewsView"};
    Foundation::Outlet<NewsView> thirdNewsView{this, "thirdNewsView"};

    // setFirstNews:secondNews:thirdNews:delegate:
    void setFirstNews(const Foundation::Value& first, const Foundation::Value& second,
                      const Foundation::Value& third, const std::weak_ptr<NewsViewDelegate>& delegate);

private:
};
