#pragma once
#include "Engine/core/MathLib.h"

#include <gtest/gtest.h>

#include <cmath>

// Chooses the two dispatched routines for the length of a test and puts the previous ones back afterwards.
class RoutineChoice {
public:
    RoutineChoice(SqrtFn sqrtFn, MatrixMultiplyFn multiplyFn)
        : m_sqrt(SqrtRoutine), m_multiply(MatrixMultiplyRoutine) {
        SqrtRoutine = sqrtFn;
        MatrixMultiplyRoutine = multiplyFn;
    }
    ~RoutineChoice() {
        SqrtRoutine = m_sqrt;
        MatrixMultiplyRoutine = m_multiply;
    }
    RoutineChoice(const RoutineChoice&) = delete;
    RoutineChoice& operator=(const RoutineChoice&) = delete;

private:
    SqrtFn m_sqrt;
    MatrixMultiplyFn m_multiply;
};

// How far a length or unit vector taken through the dispatched square root may stray: the processor's
// approximate reciprocal and reciprocal square root are each within 1.5 x 2^-12, and their exact values
// differ between processor makers, so a unit normal may come out anywhere within about 0.0008 of 1.
constexpr float kFastSqrtError = 1e-3f;

// Exact square roots, so that expectations can be held to float precision.
struct ExactRoutines : RoutineChoice {
    ExactRoutines() : RoutineChoice(SqrtX87, MatrixMultiplyX87) {}
};

inline Matrix4 MatrixOf(std::initializer_list<float> values) {
    Matrix4 m(false);
    int i = 0;
    for (float v : values) {
        m.m[i / 4][i % 4] = v;
        ++i;
    }
    return m;
}

inline void ExpectMatrixNear(const Matrix4& actual, const Matrix4& expected, float tolerance) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tolerance) << "element [" << i << "][" << j << "]";
}

inline void ExpectVectorNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
