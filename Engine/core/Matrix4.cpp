/*
 * Implements Matrix4: builders for identity, translation, scaling, quaternion, axis and Euler
 * rotations and view matrices, and readers back to a quaternion and angles. Determinant, cofactors
 * and inverse are all built on Minor, a 3x3 determinant taken by striking out one row and one
 * column. Transpose, Cofactors, Inverse and InverseRotation fill a temporary before writing out,
 * so out may be this. Square roots go through the dispatched Sqrt and InvSqrt.
 */
#include "Engine/core/MathLib.h"

#include <cmath>

namespace {

// Below this, a determinant counts as zero for Inverse and InverseRotation, and cos(ay) counts as
// zero in ToEulerVector.
constexpr float kEps = 0.00001f;

// Determinant of the 3x3 matrix left when row r and column c are struck out.
float Minor(const Matrix4& a, int r, int c) {
    float s[3][3];
    for (int i = 0, si = 0; i < 4; ++i) {
        if (i == r)
            continue;
        // si and sj count only the rows and columns kept, so s fills as a packed 3x3; sj starts
        // again for each row.
        for (int j = 0, sj = 0; j < 4; ++j) {
            if (j == c)
                continue;
            s[si][sj++] = a.m[i][j];
        }
        ++si;
    }
    // The 3x3 determinant, expanded along the first row of s.
    return s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) - s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
           s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
}

} // namespace

Matrix4::Matrix4(bool identity) {
    if (identity)
        SetIdentity();
    else
        SetZero();
}

void Matrix4::SetIdentity() {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i == j ? 1.0f : 0.0f;
}

int32_t Matrix4::SetZero() {
    for (auto& row : m)
        for (float& v : row)
            v = 0.0f;
    return 0;
}

// The translation goes in the fourth row, as row vectors need.
void Matrix4::MakeTranslationXYZ(float x, float y, float z) {
    SetIdentity();
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
}

void Matrix4::MakeScaling(float x, float y, float z) {
    SetIdentity();
    m[0][0] = x;
    m[1][1] = y;
    m[2][2] = z;
}

// The quaternion is used as given; ToQuaternion reads this same layout back.
int32_t Matrix4::FromQuaternion(float x, float y, float z, float w) {
    m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    m[0][1] = 2.0f * (x * y - z * w);
    m[0][2] = 2.0f * (x * z + y * w);
    m[0][3] = 0.0f;
    m[1][0] = 2.0f * (x * y + z * w);
    m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    m[1][2] = 2.0f * (y * z - x * w);
    m[1][3] = 0.0f;
    m[2][0] = 2.0f * (x * z - y * w);
    m[2][1] = 2.0f * (y * z + x * w);
    m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    m[2][3] = 0.0f;
    m[3][0] = m[3][1] = m[3][2] = 0.0f;
    m[3][3] = 1.0f;
    return 0;
}

void Matrix4::ToQuaternion(Quaternion& out) const {
    const float trace = m[0][0] + m[1][1] + m[2][2];
    const float t = trace + 1.0f;
    // w is found from t only while it is the largest component: for a half turn t is 0 in exact arithmetic,
    // and after rounding it may come out just above 0, where dividing by its root gives noise.
    if (t > 0.0f && trace >= m[0][0] && trace >= m[1][1] && trace >= m[2][2]) {
        // For the identity, t = 4 and s = 0.25, so w = 1 while x, y and z come out 0.
        const float s = 0.5f * InvSqrt(t);
        out.w = 0.25f / s;
        out.x = (m[2][1] - m[1][2]) * s;
        out.y = (m[0][2] - m[2][0]) * s;
        out.z = (m[1][0] - m[0][1]) * s;
        return;
    }
    // Near a half turn: start from the axis of the largest diagonal element, where the division is best
    // conditioned, and keep w not negative as in the branch above.
    Quaternion q;
    // Ties go to the earlier axis, so that the chosen element is always a largest one.
    if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        // For a half turn about x, diag(1, -1, -1), trace -1 fails the test above; q.x = 0.5 x
        // Sqrt(4) = 1 and k = 0.25, so y, z and w come out 0.
        q.x = 0.5f * Sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]);
        const float k = 0.25f / q.x;
        q.y = (m[0][1] + m[1][0]) * k;
        q.z = (m[0][2] + m[2][0]) * k;
        q.w = (m[2][1] - m[1][2]) * k;
    } else if (m[1][1] >= m[2][2]) {
        q.y = 0.5f * Sqrt(1.0f - m[0][0] + m[1][1] - m[2][2]);
        const float k = 0.25f / q.y;
        q.x = (m[0][1] + m[1][0]) * k;
        q.z = (m[1][2] + m[2][1]) * k;
        q.w = (m[0][2] - m[2][0]) * k;
    } else {
        q.z = 0.5f * Sqrt(1.0f - m[0][0] - m[1][1] + m[2][2]);
        const float k = 0.25f / q.z;
        q.x = (m[0][2] + m[2][0]) * k;
        q.y = (m[1][2] + m[2][1]) * k;
        q.w = (m[1][0] - m[0][1]) * k;
    }
    // q and -q are the same rotation, so flipping every sign changes nothing but the sign of w.
    if (q.w < 0.0f)
        q = Quaternion{-q.x, -q.y, -q.z, -q.w};
    out = q;
}

void Matrix4::Transpose(Matrix4& out) const {
    Matrix4 t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t.m[i][j] = m[j][i];
    out = t;
}

float Matrix4::Determinant() const {
    float det = 0.0f;
    for (int i = 0; i < 4; ++i) {
        // Expansion down column 0, with signs +, -, +, - by row.
        const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
        det += m[i][0] * sign * Minor(*this, i, 0);
    }
    return det;
}

void Matrix4::Cofactors(Matrix4& out) const {
    Matrix4 c;
    // Each minor takes the sign (-1)^(i+j).
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            c.m[i][j] = ((i + j) % 2 == 0 ? 1.0f : -1.0f) * Minor(*this, i, j);
    out = c;
}

// The adjugate over the determinant: the cofactors are scaled by 1/det and then transposed.
void Matrix4::Inverse(Matrix4& out) const {
    const float det = Determinant();
    // A singular matrix gives the identity, and nothing tells the caller this happened.
    if (std::fabs(det) < kEps) {
        out.SetIdentity();
        return;
    }
    Matrix4 c;
    Cofactors(c);
    c.ScaleAll(1.0f / det);
    c.Transpose(out);
}

void Matrix4::InverseRotation(Matrix4& out) const {
    // Only the upper 3x3 enters, so the translation row plays no part.
    const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                      m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::fabs(det) < kEps) {
        // Below kEps the matrix comes back unchanged, translation included.
        out = *this;
        return;
    }
    const float k = 1.0f / det;
    Matrix4 r;
    // Transposed cofactors of the upper 3x3: r[i][j] = cofactor(j, i) / det.
    r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * k;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k;
    r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * k;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k;
    r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * k;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k;
    // The fourth row and column are those of the identity, so the result carries no translation.
    r.m[0][3] = r.m[1][3] = r.m[2][3] = 0.0f;
    r.m[3][0] = r.m[3][1] = r.m[3][2] = 0.0f;
    r.m[3][3] = 1.0f;
    out = r;
}

void Matrix4::ScaleAll(float s) {
    for (auto& row : m)
        for (float& v : row)
            v *= s;
}

// Scales rows 0 to 2 in full, column 3 included; row 3, the translation, is left as it is.
void Matrix4::ScaleRows(float sx, float sy, float sz) {
    const float s[3] = {sx, sy, sz};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] *= s[i];
}

// Every row is scaled, the translation row too.
void Matrix4::ScaleColumns(float sx, float sy, float sz) {
    for (auto& row : m) {
        row[0] *= sx;
        row[1] *= sy;
        row[2] *= sz;
    }
}

// Brings each of the three axis rows to unit length over its first three entries; column 3 and row
// 3 are not touched.
void Matrix4::NormalizeAxes() {
    for (int i = 0; i < 3; ++i) {
        const float k = InvSqrt(m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2]);
        m[i][0] *= k;
        m[i][1] *= k;
        m[i][2] *= k;
    }
}

// The builders take the sine and cosine of the negated angle; the entries below are written in those terms.
int32_t Matrix4::RotationX(float angle) {
    // For angle pi/2, s = -1 and c is about 0, so row 1 becomes (0, 0, -1, 0) and p x M sends y to
    // -z.
    const float s = Sin(-angle), c = Cos(-angle);
    SetIdentity();
    m[1][1] = c;
    m[1][2] = s;
    m[2][1] = -s;
    m[2][2] = c;
    return 0;
}

int32_t Matrix4::RotationY(float angle) {
    const float s = Sin(-angle), c = Cos(-angle);
    SetIdentity();
    m[0][0] = c;
    m[0][2] = -s;
    m[2][0] = s;
    m[2][2] = c;
    return 0;
}

int32_t Matrix4::RotationZ(float angle) {
    const float s = Sin(-angle), c = Cos(-angle);
    SetIdentity();
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
    return 0;
}

// Unlike RotationX, RotationY and RotationZ, these angles are used without negation; ToEulerVector
// reads them back.
int32_t Matrix4::RotationEuler(float ax, float ay, float az) {
    const float sx = Sin(ax), cx = Cos(ax);
    const float sy = Sin(ay), cy = Cos(ay);
    const float sz = Sin(az), cz = Cos(az);
    m[0][0] = cy * cz;
    m[0][1] = sx * sy * cz - cx * sz;
    m[0][2] = cx * sy * cz + sx * sz;
    m[0][3] = 0.0f;
    m[1][0] = cy * sz;
    m[1][1] = cx * cz + sx * sy * sz;
    m[1][2] = cx * sy * sz - sx * cz;
    m[1][3] = 0.0f;
    m[2][0] = -sy;
    m[2][1] = cy * sx;
    m[2][2] = cx * cy;
    m[2][3] = 0.0f;
    m[3][0] = m[3][1] = m[3][2] = 0.0f;
    m[3][3] = 1.0f;
    return 0;
}

void Matrix4::ToEulerVector(Vector3& out) const {
    // asin keeps ay within [-pi/2, pi/2], so cos(ay) >= 0 and the atan2 pairs, which all carry the
    // factor cos(ay), recover ax and az.
    const float ay = std::asin(-m[2][0]);
    if (std::fabs(Cos(ay)) > kEps) {
        out = Vector3(std::atan2(m[2][1], m[2][2]), ay, std::atan2(m[1][0], m[0][0]));
    } else {
        // When cos(ay) is within kEps of zero the x and z turns share one axis, so ax is set to 0
        // and the angle is read from m[1][2] and m[1][1].
        out = Vector3(0.0f, ay, std::atan2(m[1][2], m[1][1]));
    }
}

void Matrix4::ViewFromAxes(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& eye) {
    // a, b and c fill columns 2, 1 and 0, so p x M gives (c.(p - eye), b.(p - eye), a.(p - eye)),
    // and the eye maps to the origin.
    m[0][0] = c.x;
    m[1][0] = c.y;
    m[2][0] = c.z;
    m[0][1] = b.x;
    m[1][1] = b.y;
    m[2][1] = b.z;
    m[0][2] = a.x;
    m[1][2] = a.y;
    m[2][2] = a.z;
    m[0][3] = m[1][3] = m[2][3] = 0.0f;
    m[3][0] = -(c.x * eye.x + c.y * eye.y + c.z * eye.z);
    m[3][1] = -(b.x * eye.x + b.y * eye.y + b.z * eye.z);
    m[3][2] = -(a.x * eye.x + a.y * eye.y + a.z * eye.z);
    m[3][3] = 1.0f;
}
