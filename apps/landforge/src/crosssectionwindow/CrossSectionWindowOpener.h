#pragma once

class QWidget;

namespace landforge {

class CrossSectionItem;

// A new window of the section in a sub-window of the MDI area that holds the
// project's window ("Cross Section Window: %1"), shown. The cross-section
// group takes it as its window opener, so that the items need not know the
// window's class.
QWidget* openCrossSectionWindow(CrossSectionItem* item);

} // namespace landforge
