#pragma once
// The page's colours and the sizes of its side grids, in one place.
#include "page/inspector.h"

#include <QColor>

namespace QV::page {

// Fixed cells: the address column and the side grids' headings.
inline const QColor FixedCellColour{0xE0, 0xF0, 0xF0};
// The inspector grid: a heading row over one row per type.
inline constexpr int InspectorGridRows = QV::inspector::RowCount + 1;

} // namespace QV::page
