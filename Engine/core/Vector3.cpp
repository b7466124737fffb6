/*
 * Vector and matrix helpers using row vectors, with a point multiplied from the left of the matrix
 * and translation in row 3. Helpers that take an out parameter return it by reference. The
 * transforms and MatrixMultiply build the result in a local before assigning it, so out may be one
 * of the inputs.
 */
#include "Engine/core/MathLib.h"

void Vector3::Normalize() {
    const float k = InvSqrt(x * x + y * y + z * z);
    x *= k;
    y *= k;
    z *= k;
}

float Vector3::Length() const {
    return Sqrt(x * x + y * y + z * z);
}

Vector3& Vector3::Scaled(Vector3& out, float s) const {
    out = Vector3(x * s, y * s, z * s);
    return out;
}

Vector3& Vector3::Lerp(const Vector3& a, const Vector3& b, float t) {
    // Copying a first lets *this be a. With t 0.25, going from 0 to 8 gives 2.
    const Vector3 from = a;
    x = from.x + (b.x - from.x) * t;
    y = from.y + (b.y - from.y) * t;
    z = from.z + (b.z - from.z) * t;
    return *this;
}

void Vector3::NormalizedCross(Vector3& a, Vector3& b) {
    // Normalizes the caller's vectors in place. The cross product of unit vectors has the length
    // of the sine of their angle, so the result is unit length only for perpendicular inputs.
    a.Normalize();
    b.Normalize();
    *this = Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

Vector3& Vector3Add(Vector3& out, const Vector3& a, const Vector3& b) {
    out = Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
    return out;
}

Vector3& Vector3Subtract(Vector3& out, const Vector3& a, const Vector3& b) {
    out = Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
    return out;
}

Vector3& Vector3TransformPoint(Vector3& out, const Matrix4& m, const Vector3& p) {
    // w is taken as 1 and nothing is divided by a fourth column.
    const Vector3 r(p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                    p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                    p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]);
    out = r;
    return out;
}

Vector3& Vector3TransformNormal(Vector3& out, const Matrix4& m, const Vector3& v) {
    // Row 3 is left out, so a direction is turned and scaled but not moved.
    const Vector3 r(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                    v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                    v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
    out = r;
    return out;
}

void TriangleNormal(const Vector3& p0, const Vector3& p1, const Vector3& p2, Vector3& out) {
    // Both edges leave p1. With p1 at the origin, p0 at (1,0,0) and p2 at (0,1,0), the normal is
    // (0,0,1).
    const Vector3 a(p0.x - p1.x, p0.y - p1.y, p0.z - p1.z);
    const Vector3 b(p2.x - p1.x, p2.y - p1.y, p2.z - p1.z);
    out = Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    out.Normalize();
}

Matrix4& MatrixMultiply(Matrix4& out, const Matrix4& a, const Matrix4& b) {
    alignas(16) Matrix4 product;
    MatrixMultiplyRoutine(product, a, b);
    out = product;
    return out;
}
