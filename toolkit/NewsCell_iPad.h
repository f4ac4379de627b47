// One row of the tablet's news grid: a table cell holding up to three news tiles (NewsView),
// loaded from a row layout ("NewsCellPortrait_iPad" with two tiles, "NewsCellLandscape_iPad"
// with three). Binding a row hands each connected tile its news item (or hides it when its
// slot is empty) and the section as delegate.
//
//     cell->setFirstNews(first, second, Foundation::Value(), section);
//
// A slot is empty when its value is null. Main-thread objects.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/uikit/TableViewCell.h"
#include "toolkit/NewsView.h"
#include "toolkit/NewsViewDelegate.h"

#include <memory>

class NewsCell_iPad : public Foundation::Named<NewsCell_iPad, "NewsCell_iPad", UIKit::TableViewCell> {
public:
    std::shared_ptr<NewsView> firstNewsView() const { return m_firstNewsView.lock(); }
    void setFirstNewsView(std::weak_ptr<NewsView> tile) { m_firstNewsView = std::move(tile); }
    std::shared_ptr<NewsView> secondNewsView() const { return m_secondNewsView.lock(); }
    void setSecondNewsView(std::weak_ptr<NewsView> tile) { m_secondNewsView = std::move(tile); }
    std::shared_ptr<NewsView> thirdNewsView() const { return m_thirdNewsView.lock(); }
    void setThirdNewsView(std::weak_ptr<NewsView> tile) { m_thirdNewsView = std::move(tile); }

    // setFirstNews:secondNews:thirdNews:delegate:
    void setFirstNews(const Foundation::Value& first, const Foundation::Value& second,
                      const Foundation::Value& third, const std::weak_ptr<NewsViewDelegate>& delegate);

private:
    std::weak_ptr<NewsView> m_firstNewsView;
    std::weak_ptr<NewsView> m_secondNewsView;
    std::weak_ptr<NewsView> m_thirdNewsView;
};
