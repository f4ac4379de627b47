// The shell's test screens: views shown in place of the family's shell after the launch
// (`kelmora --screen NAME`), so --script and --snapshot can drive and picture them before the
// application itself shows them. Each is one row of a table, {name, what it shows, its root};
// whatever brings a screen of its own (an SDK's views in the family's slot sizes) adds its row
// in TestScreens.cpp. Every screen is shown alike: its root controller takes the family's place
// at the root of the key window, beneath the launch splash while that is still up, so the
// splash fades out onto the screen as it would onto the family's shell. The command line
// accepts only the names in the table and --help lists them.
//
//     const TestScreen* screen = TestScreen::named(options.screen);
//     if (screen)
//         TestScreen::installPlacement();   // before the launch
//     ...
//     if (screen && !screen->show())   // no key window to show it in
//
// Main thread only (show).
#pragma once

#include "platform/uikit/ViewController.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

struct TestScreen {
    const char* name;    // the word after --screen
    const char* summary; // what it shows, for --help
    // Makes the screen's root controller (registering the classes it needs); called once, with
    // the key window there.
    std::shared_ptr<UIKit::ViewController> (*makeRoot)();

    // Shows the screen at the root of the key window, beneath the launch splash while it is up;
    // false when there is no key window.
    bool show() const;

    // Before the launch: the ad placement a test screen runs with, which places nothing in the
    // family's shell beneath the screen (it only records what it is asked), so the screen loads
    // only the ads it shows; the screens that show ads install their own as they load.
    static void installPlacement();

    // Every test screen, in the order --help lists them.
    static std::span<const TestScreen> all();
    // The screen of that name, or none.
    static const TestScreen* named(std::string_view name);
    // The names, comma-separated, for messages ("grid, ...").
    static std::string names();
};
