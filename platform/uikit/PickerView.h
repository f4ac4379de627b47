// A set of wheels the user turns to choose one row in each (UIPickerView). The data source
// gives the components and their row counts, the delegate the rows' titles (or views), the
// components' widths and row heights. Each component shows its selected row across the middle
// of the picker, the rows before and after it above and below; with showsSelectionIndicator the
// band through the middle is outlined.
//
// The picker reads its data source when it is first asked or shown and again on
// reloadAllComponents or reloadComponent. A reload keeps each component's selection where it
// can: past the new last row it moves to the last row, a component that had no rows selects its
// first, and one with no rows has none (-1). Selecting from code (selectRow) tells nobody; the
// user's choice (a tap on a row, or a drag of the wheel by whole rows) selects it and tells the
// delegate pickerViewDidSelectRow. A new picker is 320 x 216 points, the platform's size. Main-thread
// objects.
#pragma once

#include "platform/uikit/PickerViewDataSource.h"
#include "platform/uikit/PickerViewDelegate.h"
#include "platform/uikit/View.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace UIKit {

class PickerView : public Foundation::Named<PickerView, "UIPickerView", View> {
public:
    static constexpr CoreGraphics::Float DefaultHeight = 216;
    static constexpr CoreGraphics::Float DefaultRowHeight = 44;

    PickerView();
    explicit PickerView(const Rect& frame);

    std::shared_ptr<PickerViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource);
    std::shared_ptr<PickerViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PickerViewDelegate> delegate);
    bool showsSelectionIndicator() const { return m_showsSelectionIndicator; }
    void setShowsSelectionIndicator(bool shows);

    int numberOfComponents() const;
    // 0 for a component the picker does not have.
    int numberOfRowsInComponent(int component) const;
    void reloadAllComponents();
    void reloadComponent(int component);
    // A row or component the picker does not have is ignored.
    void selectRow(int row, int component, bool animated);
    // -1 when the component has no rows or does not exist.
    int selectedRowInComponent(int component) const;
    // The delegate's view shown for the row, if the row is on screen and has one.
    std::shared_ptr<View> viewForRow(int row, int component) const;

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    // "selectedRows" by component, and as "text" the selected rows' titles, ", "-separated.
    void describe(Foundation::Dictionary& facts) const override;
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;

private:
    struct Component {
        int rows = 0;
        int selected = -1;
        CoreGraphics::Float rowHeight = DefaultRowHeight;
    };
    using RowKey = std::pair<int, int>; // component, row

    void loadIfNeeded() const;
    Component loadComponent(int component, int previousSelection) const;
    void contentChanged();
    // Each component's column, in the picker's coordinates.
    std::vector<Rect> columnFrames() const;
    // Where the row is drawn in its column (the selected row in the middle).
    Rect rowFrame(const Rect& column, const Component& component, int row) const;
    void userSelected(int row, int component);

    std::weak_ptr<PickerViewDataSource> m_dataSource;
    std::weak_ptr<PickerViewDelegate> m_delegate;
    bool m_showsSelectionIndicator = false;
    mutable bool m_loaded = false;
    mutable std::vector<Component> m_components;
    std::map<RowKey, std::shared_ptr<View>> m_rowViews;
    // Where the finger went down, in the picker's coordinates.
    Point m_touchStart;
};

} // namespace UIKit
