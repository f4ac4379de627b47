#include "platform/uikit/detail/ScrollingClasses.h"

#include "platform/runtime/Properties.h"
#include "platform/uikit/NibRegistration.h"
#include "platform/uikit/NibValue.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TableViewCell.h"

namespace UIKit::detail {

namespace {

using Foundation::Value;

template <class T, class Delegate, class F> void registerDelegateOutlet(std::string_view name, F set)
{
    Runtime::registerOutlet(T::staticClassName(), name, Runtime::outletOf<T, Delegate>(std::move(set)));
}

} // namespace

void registerScrollingClasses()
{
    registerNibClass<ScrollView>();
    registerNibClass<TableView>();
    registerNibClass<TableViewCell>();

    registerDelegateOutlet<ScrollView, ScrollViewDelegate>(
        "delegate",
        [](ScrollView& view, std::shared_ptr<ScrollViewDelegate> delegate) { view.setDelegate(delegate); });
    registerDelegateOutlet<TableView, TableViewDelegate>(
        "delegate",
        [](TableView& table, std::shared_ptr<TableViewDelegate> delegate) { table.setDelegate(delegate); });
    registerDelegateOutlet<TableView, TableViewDataSource>(
        "dataSource", [](TableView& table, std::shared_ptr<TableViewDataSource> dataSource) {
            table.setDataSource(dataSource);
        });

    registerNibProperty<ScrollView>(
        "scrollEnabled", [](ScrollView& v, const Value& x) { v.setScrollEnabled(NibValue::boolean(x)); });
    registerNibProperty<ScrollView>(
        "bounces", [](ScrollView& v, const Value& x) { v.setBounces(NibValue::boolean(x)); });
    registerNibProperty<TableView>("style", [](TableView& t, const Value& x) {
        t.setStyle(NibValue::named<TableViewStyle>(
            x, {{"plain", TableViewStyle::Plain}, {"grouped", TableViewStyle::Grouped}}));
    });
    registerNibProperty<TableView>("rowHeight",
                                   [](TableView& t, const Value& x) { t.setRowHeight(NibValue::number(x)); });
    registerNibProperty<TableView>("separatorStyle", [](TableView& t, const Value& x) {
        using enum TableViewCellSeparatorStyle;
        t.setSeparatorStyle(NibValue::named<TableViewCellSeparatorStyle>(
            x, {{"none", None}, {"singleLine", SingleLine}, {"singleLineEtched", SingleLineEtched}}));
    });
    registerNibProperty<TableViewCell>("reuseIdentifier", [](TableViewCell& c, const Value& x) {
        c.setReuseIdentifier(NibValue::string(x));
    });
    registerNibProperty<TableViewCell>("selectionStyle", [](TableViewCell& c, const Value& x) {
        using enum TableViewCellSelectionStyle;
        c.setSelectionStyle(NibValue::named<TableViewCellSelectionStyle>(
            x, {{"none", None}, {"blue", Blue}, {"gray", Gray}}));
    });
    registerNibProperty<TableViewCell>("accessoryType", [](TableViewCell& c, const Value& x) {
        using enum TableViewCellAccessoryType;
        c.setAccessoryType(NibValue::named<TableViewCellAccessoryType>(
            x, {{"none", None},
                {"disclosureIndicator", DisclosureIndicator},
                {"detailDisclosureButton", DetailDisclosureButton},
                {"checkmark", Checkmark}}));
    });
}

} // namespace UIKit::detail
