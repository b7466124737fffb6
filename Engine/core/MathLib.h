#pragma once
#include <cstdint>

// The engine's vector, quaternion, matrix and plane types and the routines every subsystem shares.
// Matrices are used with row vectors (p' = p x M): the translation is the fourth row, and applying A first
// and then B is the product A x B.

struct Matrix4;

struct Vector3 {
    float x, y, z;

    Vector3() = default;                                  // left uninitialised, like the engine's arrays of vectors
    constexpr Vector3(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}

    void Normalize();                                     // scales by InvSqrt of the squared length; zero is not guarded
    float Length() const;                                 // through the dispatched square root
    float LengthSq() const { return x * x + y * y + z * z; }
    Vector3& Scaled(Vector3& out, float s) const;
    // this = a + (b - a) x t, component by component; this may be a or b.
    Vector3& Lerp(const Vector3& a, const Vector3& b, float t);
    // Normalises a and b in place and sets this to their cross product a x b.
    void NormalizedCross(Vector3& a, Vector3& b);
};

Vector3& Vector3Add(Vector3& out, const Vector3& a, const Vector3& b);
Vector3& Vector3Subtract(Vector3& out, const Vector3& a, const Vector3& b);
// out = p x m with w = 1, no division by w; out may be p.
Vector3& Vector3TransformPoint(Vector3& out, const Matrix4& m, const Vector3& p);
// out = v x the upper 3x3 of m: a direction, so the translation row is ignored; out may be v.
Vector3& Vector3TransformNormal(Vector3& out, const Matrix4& m, const Vector3& v);
// out = (p0 - p1) x (p2 - p1), normalised; a triangle without area gives a NaN normal.
void TriangleNormal(const Vector3& p0, const Vector3& p1, const Vector3& p2, Vector3& out);

struct Quaternion {
    float x, y, z, w;                                     // w is the scalar part
};

struct Plane {
    float a, b, c, d;                                     // signed distance of p: a*p.x + b*p.y + c*p.z + d
};

struct Matrix4 {
    float m[4][4];                                        // m[row][column], stored row by row

    Matrix4() = default;                                  // left uninitialised
    explicit Matrix4(bool identity);                      // identity when set, else all zero

    void SetIdentity();
    int32_t SetZero();                                    // returns 0
    void MakeTranslationXYZ(float x, float y, float z);
    void MakeScaling(float x, float y, float z);          // diagonal (x, y, z, 1)

    int32_t FromQuaternion(float x, float y, float z, float w);   // rotation of a unit quaternion; returns 0
    void ToQuaternion(Quaternion& out) const;
    void Transpose(Matrix4& out) const;                   // out may be this
    float Determinant() const;
    void Cofactors(Matrix4& out) const;                   // out may be this
    void Inverse(Matrix4& out) const;                     // identity when |det| < 0.00001; out may be this
    void InverseRotation(Matrix4& out) const;             // upper 3x3 only; a copy when |det3| < 0.00001
    void ScaleAll(float s);
    void ScaleRows(float sx, float sy, float sz);
    void ScaleColumns(float sx, float sy, float sz);
    void NormalizeAxes();
    int32_t RotationX(float angle);
    int32_t RotationY(float angle);
    int32_t RotationZ(float angle);
    int32_t RotationEuler(float ax, float ay, float az);
    void ToEulerVector(Vector3& out) const;               // the angles of a RotationEuler matrix
    // Columns 0, 1, 2 = c, b, a and row 3 = (-(c.eye), -(b.eye), -(a.eye), 1): a view matrix from three axes.
    void ViewFromAxes(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& eye);
};

// out = a x b through MatrixMultiplyRoutine, computed into an aligned temporary so that out may be a or b.
Matrix4& MatrixMultiply(Matrix4& out, const Matrix4& a, const Matrix4& b);

// The two routines that exist in a plain and an SSE form, reached through pointers chosen once by processor.
// The plain forms keep the names of the floating-point-unit versions they stand for.
using SqrtFn = float (*)(float);
using MatrixMultiplyFn = void (*)(Matrix4& out, const Matrix4& a, const Matrix4& b);

extern SqrtFn SqrtRoutine;                                // starts at SelectSqrt
extern MatrixMultiplyFn MatrixMultiplyRoutine;            // starts at MatrixMultiplyX87

int32_t HasSSE();
float SelectSqrt(float x);                                // picks SqrtSSE or SqrtX87, then calls it
float SqrtSSE(float x);                                   // reciprocal of the reciprocal square root: ~11 bits
float SqrtX87(float x);                                   // exact to float precision
// out = a x b; out must be a third matrix. The plain form sums term by term, the SSE form row by row.
void MatrixMultiplyX87(Matrix4& out, const Matrix4& a, const Matrix4& b);
void MatrixMultiplySSE(Matrix4& out, const Matrix4& a, const Matrix4& b);

// Fills SqrtTable, RsqrtTable and SinTable and selects the matrix product, once; later calls do nothing.
void InitMathTables();
extern uint32_t SqrtTable[256];
extern uint32_t RsqrtTable[256];
extern float SinTable[256];

float Sqrt(float x);
float InvSqrt(float x);                                   // 1 / Sqrt(x); infinite for 0
float Sin(float angle);
float Cos(float angle);
int32_t RoundToInt(float x);                              // (2x + 0.5 rounded in the current mode) >> 1

// The fast approximations the tables serve.
float TableSqrt(float x);                                 // x > 0; within the table's 7-bit buckets
float TableSin(float angle);                              // angles of any size wrap
float TableCos(float angle);                              // the entry a quarter period after TableSin's
