#pragma once
#include "Engine/core/Frustum.h"
#include "Engine/core/MathLib.h"

struct PortalLink;

// The view left through a portal: the frustum's four side planes narrowed to the portal's rectangle on the
// screen, so that the cell behind is culled against no more than the opening shows. The near and far
// planes stay. rectangle receives the rectangle's corners in view space: top left, top right, bottom right,
// bottom left, each on the portal's plane.
void NarrowToPortal(const CZPH_Frustum& frustum, const Matrix4& view, const PortalLink& portal, CZPH_Frustum& out,
                    Vector3 rectangle[4]);
