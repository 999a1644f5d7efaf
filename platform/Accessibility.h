#pragma once

// What assistive technology learns of the forms' own widgets, through QAccessible: the list
// box as a list whose entries are items with their shown labels and selection, top-level forms
// as a frame (no owner) or a dialog (owned). Interfaces are made only when a screen reader asks,
// and an item only for the rows it asks about.

namespace platform {

// Installs the factory (once; later calls do nothing). The list box and the forms call it.
void installAccessibility();

} // namespace platform
