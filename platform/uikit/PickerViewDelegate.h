// What a picker asks its delegate for its rows and tells it of the user's choice
// (UIPickerViewDelegate). Every method is optional: without widths the components share the
// picker's width, without heights rows are 44 points, without a view a row shows its title.
#pragma once

#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace UIKit {

class PickerView;
class View;

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;

    // pickerView:widthForComponent:
    virtual std::optional<CoreGraphics::Float> pickerViewWidthForComponent(PickerView& pickerView,
                                                                           int component)
    {
        return std::nullopt;
    }
    // pickerView:rowHeightForComponent:
    virtual std::optional<CoreGraphics::Float> pickerViewRowHeightForComponent(PickerView& pickerView,
                                                                               int component)
    {
        return std::nullopt;
    }
    // pickerView:titleForRow:forComponent:
    virtual std::string pickerViewTitleForRow(PickerView& pickerView, int row, int component) { return {}; }
    // pickerView:viewForRow:forComponent:reusingView: — the view the row showed before, when
    // it still has one, is offered for reuse.
    virtual std::shared_ptr<View> pickerViewViewForRow(PickerView& pickerView, int row, int component,
                                                       std::shared_ptr<View> reusingView)
    {
        return nullptr;
    }
    // pickerView:didSelectRow:inComponent:
    virtual void pickerViewDidSelectRow(PickerView& pickerView, int row, int component) {}
};

} // namespace UIKit
