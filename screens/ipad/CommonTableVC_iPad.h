// The base of the tablet's library screens (favourites and downloaded files): a controller
// whose view is the shared layout "CommonTableVC_iPad", a full-size empty-result table on the
// light screen background, whatever nib name it is given.
//
//     class FilesViewController_iPad : public Foundation::Named<..., CommonTableVC_iPad> { ... };
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/controllers/ViewControllerExtended.h"

#include <memory>
#include <string>

class CommonTableVC_iPad
    : public Foundation::Named<CommonTableVC_iPad, "CommonTableVC_iPad", ViewControllerExtended> {
public:
    static constexpr const char* NibName = "CommonTableVC_iPad";

    CommonTableVC_iPad();
    // initWithNibName:bundle: loads "CommonTableVC_iPad" whatever the name.
    explicit CommonTableVC_iPad(const std::string& nibName,
                                std::shared_ptr<Foundation::Bundle> nibBundle = nullptr);

    Foundation::Outlet<UITableViewWithNoDataHandler> tableView{this, "tableView"};

    void viewDidUnload() override;

private:
};
