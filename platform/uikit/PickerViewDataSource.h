// Where a picker gets its shape (UIPickerViewDataSource): how many components (wheels) it
// has and how many rows each one holds. Both are required.
#pragma once

namespace UIKit {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;

    virtual int numberOfComponentsInPickerView(PickerView& pickerView) = 0;
    // pickerView:numberOfRowsInComponent:
    virtual int pickerViewNumberOfRowsInComponent(PickerView& pickerView, int component) = 0;
};

} // namespace UIKit
