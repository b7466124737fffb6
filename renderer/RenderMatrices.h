#pragma once
#include "Engine/core/MathLib.h"
#include "platform/core/Result.h"

// Camera, projection and shadow matrices of the renderer and the shadow renderer, and the bounding-box
// helpers of the model code. Left-handed, row vectors, translation in the fourth row.

// A view matrix looking from eye towards target. E_INVALIDARG when eye and target meet, or when no up
// direction can be made from up, (0, 1, 0) or (0, 0, 1).
plat::HRESULT BuildLookAtMatrix(Matrix4& out, const Vector3& eye, const Vector3& target, const Vector3& up);
void BuildPerspectiveOffCenter(Matrix4& out, float left, float right, float top, float bottom, float zNear, float zFar);
// A perspective projection moved by (shiftX, shiftY) pixels of a viewWidth x viewHeight view. out is left as
// it is when near and far nearly meet or the field of view is nearly zero.
void BuildPerspectiveOffset(Matrix4& out, float fov, float aspect, float zNear, float zFar, float shiftX, float shiftY,
                            float viewWidth, float viewHeight);
// Flattens geometry onto plane along light (a direction when light[3] is 0, a point when it is 1).
void BuildShadowMatrix(Matrix4& out, const Plane& plane, const float light[4]);
void ExpandBounds(const Vector3& point, Vector3& boxMin, Vector3& boxMax);
void MergeBounds(const Vector3& otherMin, const Vector3& otherMax, Vector3& boxMin, Vector3& boxMax);
