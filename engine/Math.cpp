/*
 * Turns axes, angles and directions into quaternions, and those into matrices and back. FromBasis,
 * Euler and Rotation rely on one layout, in which column c holds where axis c ends up, so a sign
 * changed in one must be changed in the others. Input without a usable direction or inverse gives
 * the identity rather than a division by zero.
 */
#include "engine/Math.h"

#include <algorithm>

namespace Kelvarin::Engine {

namespace {

// Brings an angle into [0, 360): fmod keeps the sign, so -90 becomes 270, and 725 becomes 5.
float WrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  // fmod of a tiny negative can round up to exactly 360.
  if (d >= 360.0f) d -= 360.0f;
  return d;
}

// Needs perpendicular unit vectors with Cross(r, u) equal to f. Each branch takes one quaternion
// component from the diagonal and divides by s, four times that component. The branches choose a
// component of at least one half, so s stays near 2 or above. A half turn about Y has diagonal
// (-1, 1, -1) and trace -1, so the third branch gets s = 4 and the result (0, 1, 0, 0).
Quat FromBasis(Vec3 r, Vec3 u, Vec3 f) {
  // Columns r, u, f; element m_rc is row r of column c.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

}  // namespace

Quat Quat::AxisAngle(Vec3 axis, float degrees) {
  Vec3 a = axis.Normalized();
  if (a.SquaredLength() == 0) return {};
  // A quaternion acts on both sides of a vector, so it carries half the angle. 90 degrees about Y
  // gives about (0, 0.707, 0, 0.707), which turns +Z to +X.
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {a.x * s, a.y * s, a.z * s, std::cos(half)};
}

Quat Quat::FromEuler(Vec3 d) {
  // The rightmost factor acts first. Euler() takes the angles apart on the basis of this order, so
  // the two must change together.
  return AxisAngle(Vec3::Up(), d.y) * AxisAngle(Vec3::Right(), d.x) *
         AxisAngle(Vec3::Forward(), d.z);
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f.SquaredLength() == 0) return {};
  Vec3 r = Cross(up, f);
  // The cross product also vanishes when `up` is zero. Looking straight up, Forward stands in for
  // `up`, which gives right = -X and up = +Z.
  if (r.SquaredLength() < 1e-10f) {
    // Looking along `up`: any right vector will do, pick one that is stable.
    r = Cross(std::fabs(f.y) < 0.99f ? Vec3::Up() : Vec3::Forward(), f);
  }
  r = r.Normalized();
  // f and r are perpendicular unit vectors, so u has unit length already, and the three have the
  // handedness FromBasis needs.
  Vec3 u = Cross(f, r);
  return FromBasis(r, u, f);
}

// For the Y * X * Z product of FromEuler, m12 is -sin(pitch), m02 and m22 are sin and cos of yaw
// times cos(pitch), and m10 and m11 the same for roll.
Vec3 Quat::Euler() const {
  float m00 = 1 - 2 * (y * y + z * z);
  float m02 = 2 * (x * z + w * y);
  float m10 = 2 * (x * y + w * z);
  float m11 = 1 - 2 * (x * x + z * z);
  float m12 = 2 * (y * z - w * x);
  float m20 = 2 * (x * z - w * y);
  float m22 = 1 - 2 * (x * x + y * y);
  // Rounding can push the sine just past 1, where asin gives NaN.
  float sp = std::clamp(-m12, -1.0f, 1.0f);
  // asin covers only -90 to 90, so the angles can differ from those put in while the rotation is
  // the same: (100, 0, 0) comes back as (80, 180, 180).
  float pitch = std::asin(sp);
  float yaw, roll;
  if (std::fabs(sp) < 0.99999f) {
    yaw = std::atan2(m02, m22);
    roll = std::atan2(m10, m11);
  } else {
    // With pitch at 90 or -90, yaw and roll turn about the same line and the elements used above
    // are near zero. Roll is fixed at 0 and yaw takes the whole turn: pitch 90, yaw 30, roll 10
    // comes back as about (90, 20, 0).
    yaw = std::atan2(-m20, m00);
    roll = 0;
  }
  return {WrapDegrees(pitch * kRadToDeg), WrapDegrees(yaw * kRadToDeg),
          WrapDegrees(roll * kRadToDeg)};
}

Quat Quat::Normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  if (l < 1e-12f) return {};
  return {x / l, y / l, z / l, w / l};
}

// Equals q * v * inverse(q) for a unit quaternion, written with two cross products. Other lengths
// would distort the vector.
Vec3 Quat::operator*(Vec3 v) const {
  Vec3 q{x, y, z};
  Vec3 t = Cross(q, v) * 2.0f;
  return v + t * w + Cross(q, t);
}

float AngleBetween(Quat a, Quat b) {
  // q and -q are the same rotation, hence the absolute value. d is the cosine of half the angle,
  // and the cap at 1 keeps rounding from making acos return NaN.
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.0f * std::acos(std::min(d, 1.0f)) * kRadToDeg;
}

Mat4 Mat4::Translation(Vec3 t) {
  Mat4 r;
  r.At(0, 3) = t.x;
  r.At(1, 3) = t.y;
  r.At(2, 3) = t.z;
  return r;
}

// Expects a unit quaternion; the diagonal is simplified on that basis.
Mat4 Mat4::Rotation(Quat q) {
  Mat4 r;
  float x = q.x, y = q.y, z = q.z, w = q.w;
  r.At(0, 0) = 1 - 2 * (y * y + z * z);
  r.At(0, 1) = 2 * (x * y - w * z);
  r.At(0, 2) = 2 * (x * z + w * y);
  r.At(1, 0) = 2 * (x * y + w * z);
  r.At(1, 1) = 1 - 2 * (x * x + z * z);
  r.At(1, 2) = 2 * (y * z - w * x);
  r.At(2, 0) = 2 * (x * z - w * y);
  r.At(2, 1) = 2 * (y * z + w * x);
  r.At(2, 2) = 1 - 2 * (x * x + y * y);
  return r;
}

Mat4 Mat4::Scaling(Vec3 s) {
  Mat4 r;
  r.At(0, 0) = s.x;
  r.At(1, 1) = s.y;
  r.At(2, 2) = s.z;
  return r;
}

Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) { return Translation(t) * Rotation(q) * Scaling(s); }

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += At(row, k) * o.At(k, col);
      r.At(row, col) = sum;
    }
  return r;
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
  float x = At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3);
  float y = At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3);
  float z = At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3);
  float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
  // w stays 1 for matrices made of translation, rotation and scaling, so the divide matters only
  // for projections. A point with w = 0 has no finite image and is returned undivided.
  if (w != 0 && w != 1) return {x / w, y / w, z / w};
  return {x, y, z};
}

Vec3 Mat4::MultiplyVector(Vec3 v) const {
  return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z,
          At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z,
          At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z};
}

// Builds the transposed cofactor matrix and divides it by the determinant. Inverting and
// transposing can be swapped, so the flat indices hold for either storage order.
Mat4 Mat4::Inverse() const {
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
           a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
           a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
           a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
            a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
           a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
           a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
           a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
            a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] +
           a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
           a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
            a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
            a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
           a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] +
           a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] -
            a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] +
            a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Reuses the cofactors of a[0] to a[3], already found above, to expand the determinant.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // The limit is absolute, so very small scales count as singular: a uniform scale of 1e-7 has
  // determinant 1e-21 and gives the identity.
  if (std::fabs(det) < 1e-20f) return r;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
  return r;
}

}  // namespace Kelvarin::Engine
