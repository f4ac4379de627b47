// The view controller most screens of both families derive from. It gives every screen the
// shared catalogue model and the interface orientation the screen last saw, which the grid
// sections read at every layout to choose how many tiles a row holds (1 and 2 are portrait;
// every other value, 0 before the view loads among them, is landscape). It follows the status
// bar when the view loads and each time it is about to appear, takes the target orientation as
// soon as a rotation is announced, allows every orientation, paints its view "f4f5f5", and has
// the back action the screens' nibs bind to their buttons ("backButtonClicked:").
//
// Subclasses that override viewDidLoad, viewWillAppear or willRotateToInterfaceOrientation
// call this class's version, so the orientation stays current.
//
// Main-thread objects.
#pragma once

#include "platform/uikit/ViewController.h"

#include <memory>
#include <string>

class DataModel;

class ViewControllerExtended
    : public Foundation::Named<ViewControllerExtended, "ViewControllerExtended", UIKit::ViewController> {
public:
    // Registers the class and its nib actions with the run time (the module's registerClasses
    // calls it).
    static void registerNibBindings();

    ViewControllerExtended();
    // initWithNibName:bundle: (a null bundle is the main bundle).
    explicit ViewControllerExtended(std::string nibName,
                                    std::shared_ptr<Foundation::Bundle> nibBundle = nullptr);

    // Takes the shared delegate's catalogue model; every initialiser runs it.
    void commonInit();

    // The shared catalogue model, not held: it lives for the whole run.
    std::shared_ptr<DataModel> dataModel() const { return m_dataModel.lock(); }
    void setDataModel(std::weak_ptr<DataModel> dataModel) { m_dataModel = std::move(dataModel); }
    UIKit::InterfaceOrientation orientation() const { return m_orientation; }
    void setOrientation(UIKit::InterfaceOrientation orientation) { m_orientation = orientation; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void willRotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation, double duration) override;
    bool shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation) const override;
    bool shouldAutorotate() const override;

    // Pops the navigation stack this controller is in by one, animated (nothing at its root).
    void backButtonClicked(const std::shared_ptr<Foundation::Object>& sender);

    // "orientation".
    void describe(Foundation::Dictionary& facts) const override;

private:
    std::weak_ptr<DataModel> m_dataModel;
    UIKit::InterfaceOrientation m_orientation = 0;
};
