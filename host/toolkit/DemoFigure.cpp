#include "host/toolkit/DemoFigure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace toolkit {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kCrossing = 6.0;  // seconds per walk across the frame
constexpr double kStepRate = 1.7;  // strides per second
constexpr double kGround = 0.08;   // picture heights above the bottom
constexpr double kScale = 1.3;     // the figure stands about 0.7 picture heights tall

struct Vec {
    double x, y;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }

// A limb hanging at angle a from the vertical, positive towards the walking direction (+x).
Vec hanging(double length, double a) { return {std::sin(a) * length, -std::cos(a) * length}; }

struct Colour {
    double r, g, b;  // straight, 0..1
};

// A rounded segment of the figure: distance to the segment minus the radius, in picture heights.
struct Part {
    Vec a, b;
    double radius;
    Colour colour;
    double distance(Vec p) const {
        const Vec ab = b - a, ap = p - a;
        const double len2 = ab.x * ab.x + ab.y * ab.y;
        const double t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0, 1.0) : 0.0;
        const Vec d = ap - ab * t;
        return std::sqrt(d.x * d.x + d.y * d.y) - radius;
    }
};

Colour shade(Colour c, double k) { return {c.r * k, c.g * k, c.b * k}; }

// Straight lumas from about 0.25 to 0.8: every posterisation tone shows, and all of the figure stays above
// a 0.16 luma key.
constexpr Colour kSkin{0.92, 0.76, 0.65};
constexpr Colour kSleeve{0.80, 0.47, 0.35};
constexpr Colour kShirtA{0.86, 0.24, 0.20};
constexpr Colour kShirtB{0.94, 0.78, 0.24};
constexpr Colour kTrousers{0.26, 0.34, 0.66};
constexpr Colour kShoes{0.36, 0.30, 0.30};

// The figure at time t, back to front, in P units (y up, picture height 1).
std::vector<Part> pose(double t, double aspect) {
    const double crossing = t / kCrossing - std::floor(t / kCrossing);
    const double phase = 2.0 * kPi * kStepRate * t;
    const double s = std::sin(phase);

    // A jump in the middle of each crossing and a wave after it.
    double jump = 0.0;
    if (crossing > 0.45 && crossing < 0.6) jump = 0.13 * std::sin(kPi * (crossing - 0.45) / 0.15);
    const bool waving = crossing > 0.68 && crossing < 0.86;

    const double bob = 0.012 * std::fabs(std::cos(phase));
    // Built standing on the origin at unit scale, placed and scaled at the end.
    const Vec hip{0.0, 0.25 + bob + jump};
    const double lean = 0.08;
    const Vec neck = hip + Vec{std::sin(lean) * 0.22, std::cos(lean) * 0.22};
    const Vec head = neck + Vec{0.012, 0.07};
    const Vec shoulder = neck + Vec{0.0, -0.02};

    const double tuck = jump > 0.0 ? 0.9 : 0.0;
    auto leg = [&](double swing, double side) {
        const double thigh = swing * 0.5 + tuck * 0.6;
        const double knee = thigh - 0.25 - 0.55 * std::max(0.0, -std::sin(phase + side * kPi)) - tuck * 1.2;
        const Vec k = hip + hanging(0.125, thigh);
        const Vec ankle = k + hanging(0.125, knee);
        const Vec toe = ankle + Vec{0.045, -0.005};
        const double dim = side > 0 ? 0.7 : 1.0;  // the far leg is in shade
        return std::array<Part, 3>{Part{hip, k, 0.03, shade(kTrousers, dim)},
                                   Part{k, ankle, 0.026, shade(kTrousers, dim)},
                                   Part{ankle, toe, 0.02, shade(kShoes, dim)}};
    };
    auto arm = [&](double swing, double side, bool wave) {
        double upper = -swing * 0.6, fore = upper + 0.5;
        if (wave) {
            upper = kPi - 0.35;
            fore = upper + 0.45 * std::sin(2.0 * kPi * 2.5 * t);
        }
        const Vec elbow = shoulder + hanging(0.1, upper);
        const Vec hand = elbow + hanging(0.095, fore);
        const double dim = side > 0 ? 0.7 : 1.0;
        return std::array<Part, 3>{Part{shoulder, elbow, 0.024, shade(kSleeve, dim)},
                                   Part{elbow, hand, 0.02, shade(kSleeve, dim)},
                                   Part{hand, hand, 0.024, shade(kSkin, dim)}};
    };

    std::vector<Part> parts;
    for (const Part& p : arm(-s, 1.0, false)) parts.push_back(p);
    for (const Part& p : leg(-s, 1.0)) parts.push_back(p);
    // The torso in two bands of colour, then the head.
    const Vec waist = hip + (neck - hip) * 0.45;
    parts.push_back({hip, waist, 0.058, kShirtA});
    parts.push_back({waist, neck, 0.062, kShirtB});
    parts.push_back({neck, neck + Vec{0.004, 0.03}, 0.022, kSkin});
    parts.push_back({head, head, 0.05, kSkin});
    for (const Part& p : leg(s, -1.0)) parts.push_back(p);
    for (const Part& p : arm(s, -1.0, waving)) parts.push_back(p);

    const Vec at{-0.3 + (aspect + 0.6) * crossing, kGround};
    for (Part& p : parts) {
        p.a = at + p.a * kScale;
        p.b = at + p.b * kScale;
        p.radius *= kScale;
    }
    return parts;
}

uint8_t toByte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

}  // namespace

host::Picture DemoFigure::frame(double seconds) const {
    host::Picture out = host::Picture::filled(width_, height_, 0, 0, 0, 0);
    if (width_ == 0 || height_ == 0) return out;
    const double h = static_cast<double>(height_);
    const double aspect = static_cast<double>(width_) / h;
    const double edge = 1.5 / h;  // soft edge, picture heights
    const std::vector<Part> parts = pose(seconds, aspect);

    for (uint32_t y = 0; y < height_; ++y) {
        for (uint32_t x = 0; x < width_; ++x) {
            const Vec p{(x + 0.5) / h, (y + 0.5) / h};
            // Straight colour and coverage, composited back to front.
            double r = 0, g = 0, b = 0, a = 0;
            if (backdrop_) {
                // A slowly drifting grid, dark enough to fall below the default luma key.
                const double gx = std::fabs(std::fmod(p.x + seconds * 0.02, 0.1) - 0.05);
                const double gy = std::fabs(std::fmod(p.y, 0.1) - 0.05);
                const bool line = gx > 0.05 - 0.75 / h || gy > 0.05 - 0.75 / h;
                r = line ? 0.066 : 0.047;
                g = line ? 0.072 : 0.055;
                b = line ? 0.110 : 0.086;
                a = 1.0;
            }
            for (const Part& part : parts) {
                const double cover = std::clamp(0.5 - part.distance(p) / edge, 0.0, 1.0);
                if (cover <= 0.0) continue;
                // Premultiplied "over" in straight form: the new alpha and the colour weighted by it.
                const double na = cover + a * (1.0 - cover);
                r = (part.colour.r * cover + r * a * (1.0 - cover)) / na;
                g = (part.colour.g * cover + g * a * (1.0 - cover)) / na;
                b = (part.colour.b * cover + b * a * (1.0 - cover)) / na;
                a = na;
            }
            uint8_t* px = out.at(x, y);
            px[0] = toByte(r * a);
            px[1] = toByte(g * a);
            px[2] = toByte(b * a);
            px[3] = toByte(a);
        }
    }
    return out;
}

}  // namespace toolkit
