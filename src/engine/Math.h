/*
 * Provides the vector, rotation, colour and rectangle values, all plain copies with no shared
 * state. Rotations are built from an axis and angle, Euler angles or a viewing direction, combined
 * by multiplication, and applied to a vector with the same operator. Rotating a vector and Slerp
 * expect unit quaternions, which the builders return up to rounding; long chains of products drift
 * and need Normalized.
 */
#pragma once
// Small value types shared by the scene graph, tweens and the script face. Angles are degrees at the
// API (as scripts write them) and radians inside.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rf::engine {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float DEG2RAD = PI / 180.0f;
inline constexpr float RAD2DEG = 180.0f / PI;

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vector2&) const = default;
    float Magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    // Compares exactly, without tolerance, so results reached by different arithmetic may differ
    // in the last bit.
    constexpr bool operator==(const Vector3&) const = default;
    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // t is not clamped: 0 gives a, 1 gives b, and 2 goes as far again beyond b.
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    float Magnitude() const { return std::sqrt(Dot(*this, *this)); }
    Vector3 Normalized() const {
        float m = Magnitude();
        // Vectors too short to have a reliable direction become zero, which LookRotation tests
        // for, rather than dividing by almost nothing.
        return m > 1e-5f ? *this / m : Zero();
    }
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quaternion&) const = default;
    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

    // The right-hand rotation acts first: (a * b) * v equals a * (b * v). Swapping the operands
    // generally changes the result.
    constexpr Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vector3 operator*(Vector3 v) const {
        // v' = q v q^-1, expanded.
        Vector3 u{x, y, z};
        // This short form holds only for unit length; a scaled quaternion would distort the
        // vector.
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    constexpr Quaternion Inverse() const {
        // Dividing by the squared length also inverts quaternions that are not unit: (0, 0, 0, 2)
        // gives w = 0.5. All zeros yields identity.
        float n = x * x + y * y + z * z + w * w;
        if (n <= 0) return Identity();
        return {-x / n, -y / n, -z / n, w / n};
    }
    static float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    Quaternion Normalized() const {
        float n = std::sqrt(Dot(*this, *this));
        if (n < 1e-8f) return Identity();
        return {x / n, y / n, z / n, w / n};
    }

    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        Vector3 a = axis.Normalized();
        // Quaternions store half the angle: 90 degrees about y gives y = sin 45 and w = cos 45,
        // both about 0.707.
        float h = degrees * DEG2RAD * 0.5f;
        float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    // Rotation about z, then x, then y (the order scene tools use for Euler angles).
    static Quaternion Euler(float xDeg, float yDeg, float zDeg) {
        return AngleAxis(yDeg, {0, 1, 0}) * AngleAxis(xDeg, {1, 0, 0}) * AngleAxis(zDeg, {0, 0, 1});
    }
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    // Euler angles in degrees, each in [0, 360).
    Vector3 EulerAngles() const {
        Quaternion q = Normalized();
        // Sine of the x angle, for the order Euler uses. asin returns -90 to 90 only, so
        // Euler(100, 0, 0) reads back as (80, 180, 180), the same rotation in other numbers.
        float sinX = 2.0f * (q.w * q.x - q.y * q.z);
        float ex, ey, ez;
        // Within about 0.26 degrees of straight up or down, y and z turn about the same axis and
        // cannot be told apart. The whole turn goes to y: Euler(90, 30, 10) reads back as about
        // (90, 20, 0).
        if (std::fabs(sinX) >= 0.99999f) {
            ex = std::copysign(PI / 2, sinX);
            ey = 2.0f * std::atan2(q.y, q.w);
            ez = 0;
        } else {
            ex = std::asin(sinX);
            ey = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
            ez = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
        }
        auto wrap = [](float rad) {
            float d = std::fmod(rad * RAD2DEG, 360.0f);
            if (d < 0) d += 360.0f;
            // Adding 360 to a tiny negative angle can round to exactly 360, which must become 0 to
            // stay in range.
            if (d >= 360.0f) d -= 360.0f;
            return d;
        };
        return {wrap(ex), wrap(ey), wrap(ez)};
    }
    // Gives the rotation that takes +z to forward, with +y as near to up as it can be. A zero
    // forward gives identity.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up()) {
        Vector3 f = forward.Normalized();
        if (f.Magnitude() < 1e-5f) return Identity();
        Vector3 r = Vector3::Cross(up, f).Normalized();
        // When up runs along forward their cross product vanishes, so the x axis stands in:
        // forward (0, 1, 0) with the default up gives r = (0, 0, 1).
        if (r.Magnitude() < 1e-5f) r = Vector3::Cross({1, 0, 0}, f).Normalized();
        Vector3 u = Vector3::Cross(f, r);
        // Rotation matrix columns r, u, f to quaternion.
        float m00 = r.x, m01 = u.x, m02 = f.x;
        float m10 = r.y, m11 = u.y, m12 = f.y;
        float m20 = r.z, m21 = u.z, m22 = f.z;
        float trace = m00 + m11 + m22;
        Quaternion q;
        // Each branch takes its root from the largest component or one large enough, so that s,
        // four times that component, is not a divisor near zero. Facing (0, 0, -1) has trace -1
        // and takes the m11 branch: s = 4, y = 1.
        if (trace > 0) {
            float s = std::sqrt(trace + 1.0f) * 2;
            q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
        } else if (m00 > m11 && m00 > m22) {
            float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
            q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
        } else if (m11 > m22) {
            float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
            q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
        } else {
            float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
            q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
        }
        return q.Normalized();
    }
    static Quaternion Slerp(Quaternion a, Quaternion b, float t) {
        float d = Dot(a, b);
        // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
        if (d < 0) {
            b = {-b.x, -b.y, -b.z, -b.w};
            d = -d;
        }
        // For nearly equal rotations sin(th) approaches zero, so a straight blend replaces the
        // division and is then scaled back to unit length.
        if (d > 0.9995f) {
            Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                         a.w + (b.w - a.w) * t};
            return r.Normalized();
        }
        float th = std::acos(std::clamp(d, -1.0f, 1.0f));
        float s = std::sin(th);
        // The weights keep the turning speed even: with th at 60 degrees and t = 0.5, both are sin
        // 30 / sin 60, about 0.577.
        float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
        return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    }
};

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace rf::engine
