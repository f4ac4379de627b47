#include "platform/uikit/detail/ScrollingClasses.h"

#include "platform/runtime/Class.h"
#include "platform/runtime/Properties.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TableViewCell.h"

namespace UIKit::detail {

namespace {

// An enumeration property read and written as its platform number.
template <class T, class Enum>
void registerEnumProperty(std::string_view key, Enum (T::*get)() const, void (T::*set)(Enum))
{
    Runtime::registerProperty(T::staticClassName(), key,
                              Runtime::getterOf<T>([get](const T& object) { return int((object.*get)()); }),
                              Runtime::setterOf<T>([set](T& object, const Foundation::Value& value) {
                                  (object.*set)(Enum(value.intValue()));
                              }));
}

} // namespace

void registerScrollingClasses()
{
    Runtime::registerClass<ScrollView>({.factory = Runtime::factoryOf<ScrollView>()});
    Runtime::registerClass<TableView>({.factory = Runtime::factoryOf<TableView>()});
    Runtime::registerClass<TableViewCell>({.factory = Runtime::factoryOf<TableViewCell>()});

    Runtime::registerOutlet(ScrollView::staticClassName(), "delegate",
                            Runtime::outletOf<ScrollView, ScrollViewDelegate>(
                                [](ScrollView& view, std::shared_ptr<ScrollViewDelegate> delegate) {
                                    view.setDelegate(delegate);
                                }));
    Runtime::registerOutlet(TableView::staticClassName(), "delegate",
                            Runtime::outletOf<TableView, TableViewDelegate>(
                                [](TableView& table, std::shared_ptr<TableViewDelegate> delegate) {
                                    table.setDelegate(delegate);
                                }));
    Runtime::registerOutlet(TableView::staticClassName(), "dataSource",
                            Runtime::outletOf<TableView, TableViewDataSource>(
                                [](TableView& table, std::shared_ptr<TableViewDataSource> dataSource) {
                                    table.setDataSource(dataSource);
                                }));

    registerEnumProperty<TableView>("style", &TableView::style, &TableView::setStyle);
    registerEnumProperty<TableView>("separatorStyle", &TableView::separatorStyle,
                                    &TableView::setSeparatorStyle);
    Runtime::registerProperty(
        TableView::staticClassName(), "rowHeight",
        Runtime::getterOf<TableView>([](const TableView& table) { return table.rowHeight(); }),
        Runtime::setterOf<TableView>([](TableView& table, const Foundation::Value& value) {
            table.setRowHeight(value.doubleValue());
        }));
    Runtime::registerProperty(
        TableViewCell::staticClassName(), "reuseIdentifier",
        Runtime::getterOf<TableViewCell>([](const TableViewCell& cell) { return cell.reuseIdentifier(); }),
        Runtime::setterOf<TableViewCell>([](TableViewCell& cell, const Foundation::Value& value) {
            cell.setReuseIdentifier(value.stringValue());
        }));
    registerEnumProperty<TableViewCell>("selectionStyle", &TableViewCell::selectionStyle,
                                        &TableViewCell::setSelectionStyle);
    registerEnumProperty<TableViewCell>("accessoryType", &TableViewCell::accessoryType,
                                        &TableViewCell::setAccessoryType);
}

} // namespace UIKit::detail
