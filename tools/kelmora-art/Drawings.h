// The drawings of the inventory, one maker per kind of image. Each returns the drawing of one
// image; the variants of a kind (a selected tab, a grey spinner) are arguments, so related
// images stay alike.
#pragma once

#include "Glyphs.h"
#include "Inventory.h"
#include "Palette.h"

namespace Art {

// Badges and marks.
Drawing countBadge();             // red-orange pill with a white ring; the count is a label on top
Drawing spinnerRing(Rgba colour); // a ring fading round to its head; turned by a layer animation
Drawing downloadedMark();         // accent disc with a white check
Drawing favouriteStar();          // gold star with a dark outline
Drawing blueCheckmark();          // the chosen row of a list
Drawing chevronMark();            // the season selector's list mark

// Placeholders for pictures that could not be loaded: a neutral dark frame with the glyph.
Drawing placeholder(Glyph glyph);

// Controls. Button bodies fill their height but for the one-point lip under them.
Drawing goldButton();            // the call to action (dark title)
Drawing seasonButtonTablet();    // silver body with room below for its shadow (dark title)
Drawing seasonButtonPhone();     // accent body (light title)
Drawing navigationBackButton();  // silver, pointing left (dark title)
Drawing navigationShortButton(); // silver, rounded (dark title)
Drawing navigationIconButton(Glyph glyph, bool filledGold = false);
Drawing queueRowButton(Glyph glyph, bool accent); // a disc with a white glyph: accent or grey

// Bars and bands, stretched sideways by their callers.
Drawing navigationBar();
Drawing tabBarBackground();
Drawing tabBarRibbon(); // also the update progress, revealed from the left
Drawing tabButton(Glyph glyph, bool selected);
Drawing alertBand();
Drawing tableHeaderBand();

// Popovers: a body inset from the image's edges (left, top, right, bottom) with a soft shadow
// in the margin, and arrows whose base joins the body's edge.
Drawing popoverBody(double left, double top, double right, double bottom, double radius);
enum class ArrowDirection { Up, Down, Left, Right };
Drawing popoverArrow(ArrowDirection direction);

// Launch art.
Drawing splashBackground();
Drawing splashLogo();
// The shade behind a popup panel: dark, darker towards the edges.
Drawing popupVignette();

// The ad networks' browser and close controls (white on their dark toolbars and pages).
Drawing toolbarGlyph(Glyph glyph);
Drawing closeDisc();

} // namespace Art
