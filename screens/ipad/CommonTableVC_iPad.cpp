#include "screens/ipad/CommonTableVC_iPad.h"

#include "toolkit/cells/UITableViewWithNoDataHandler.h"

CommonTableVC_iPad::CommonTableVC_iPad() : Named(std::string(NibName)) {}

CommonTableVC_iPad::CommonTableVC_iPad(const std::string&, std::shared_ptr<Foundation::Bundle> nibBundle)
    : Named(std::string(NibName), std::move(nibBundle))
{
}

void CommonTableVC_iPad::viewDidUnload()
{
    ViewControllerExtended::viewDidUnload();
    tableView.reset();
}
