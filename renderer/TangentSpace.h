#pragma once
#include "Engine/core/MathLib.h"
#include "renderer/RenderMesh.h"

#include <cstdint>
#include <vector>

// Tangent space for bump lighting, computed over tangent vertices and their 16-bit triangle list.

// The tangent (texture u direction) and binormal (v direction) of triangle a b c in object space. False, and
// both outputs untouched, when the texture coordinates span no area (|det| at or below 1e-12).
bool TriangleTangent(float tangent[3], float binormal[3], const TangentVertex& a, const TangentVertex& b,
                     const TangentVertex& c);

// Adds each whole triangle's tangent and binormal to the sums of its three vertices. A trailing partial
// triangle is not read; a triangle with an index at or above vertexCount is skipped.
void AccumulateTriangleTangents(const TangentVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                                uint32_t indexCount, Vector3* tangentSums, Vector3* binormalSums);

// Rebuilds one matrix per vertex whose first three columns are the unit tangent, the normal-side axis
// tangent x binormal and the negated unit binormal. A vertex without tangents gets zero axes. With smooth
// set, a vertex whose normal 1 to 4 later vertices share is given their normalised sum, and so are they.
void ComputeTangentSpace(std::vector<Matrix4>& matrices, const TangentVertex* vertices, uint32_t vertexCount,
                         const uint16_t* indices, uint32_t indexCount, bool smooth);

// Encodes in each vertex's specular colour the unit direction to light in its tangent space, each component
// mapped from [-1, 1] to [0, 255]: red along the tangent axis, blue along the normal-side axis, green along
// the binormal (the third axis reversed). A vertex on the light takes the colour of a zero direction.
void TangentSpaceLight(const Matrix4* matrices, TangentVertex* vertices, uint32_t vertexCount, const Vector3& light);

// Second texture coordinates = strength x (D . N) x N - (N . N) x D with D = eye - position: with strength 2
// and a unit normal, the view direction reflected about the normal.
void RefractionCoordinates(TangentVertex* vertices, uint32_t vertexCount, const Vector3& eye, float strength);
