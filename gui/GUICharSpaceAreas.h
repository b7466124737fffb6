#pragma once
#include <cstdint>

// The areas of a project's character spaces (512 by 512 texels each) that the event handler draws texts of its
// own into: a project's text boxes keep out of them. The sample data set's themes place their boxes by these.

// The floating labels: space 4 from its top, cells of 255 by 20 texels two to a row, in the order the labels are
// handed out.
inline constexpr uint32_t kGUILabelSpace = 4;
inline constexpr int32_t kGUILabelsPerRow = 2, kGUILabelWidth = 255, kGUILabelHeight = 20;

// The tooltip: the left half of space 5, every row. Its texture coordinates reach 0.5, the edge between this
// column and the next, so the filter that mixes texels reads one column past it.
inline constexpr uint32_t kGUITooltipSpace = 5;
inline constexpr int32_t kGUITooltipColumns = 256;

// The pointer's count: a cell of the count box's edge at the left of space 0, from this row down.
inline constexpr uint32_t kGUIPointerCountSpace = 0;
inline constexpr int32_t kGUIPointerCountTop = 484;
