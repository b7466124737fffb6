#include "tools/datagen/SampleLoadingPictures.h"

#include "platform/gfx/D3D9Types.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/SampleMenuTheme.h"
#include "tools/datagen/SampleTexts.h"
#include "tools/datagen/ThemeCanvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace datagen {

namespace {

constexpr int32_t kWidth = 1024, kHeight = 512;
constexpr uint32_t kLoadingLine = 102;   // "Loading the world..."

uint32_t Lerp(uint32_t a, uint32_t b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double ca = a >> shift & 0xFF, cb = b >> shift & 0xFF;
        out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// A sum of sines: the skyline of a range of hills.
struct Wave {
    double amplitude, frequency, phase;
};

struct Palette {
    uint32_t skyTop, skyHorizon;
    int32_t horizon;               // where the sky's gradient ends
    uint32_t sun, sunGlow;
    int32_t sunX, sunY, sunRadius;
    uint32_t ranges[3][2];         // far to near: the colour at the ridge and at the picture's foot
    uint32_t trees;
    bool stars, clouds;
};

const Palette kPalettes[kSampleLoadingPictureCount] = {
    // By day: a blue sky over green hills.
    {0xFF2F6FB8u, 0xFFC6E4F2u, 340, 0xFFFFF4C0u, 0x14FFF4C0u, 880, 92, 38,
     {{0xFF7FA8A0u, 0xFF5E8C7Au}, {0xFF5C9A44u, 0xFF3F7434u}, {0xFF4A8040u, 0xFF2A5028u}}, 0xFF1F4424u, false, true},
    // At dusk: an orange sky over brown hills, the sun going down behind them.
    {0xFF1E1838u, 0xFFF09A50u, 340, 0xFFFFD890u, 0x1CFFC070u, 300, 318, 56,
     {{0xFF8A6452u, 0xFF6A4A40u}, {0xFF7A5634u, 0xFF5A3C24u}, {0xFF4A3222u, 0xFF2A1C14u}}, 0xFF1E140Eu, true, false},
};

const std::vector<Wave> kRanges[3] = {
    {{22, 0.011, 0.5}, {9, 0.037, 2.0}, {4, 0.09, 1.0}},
    {{26, 0.008, 2.5}, {10, 0.029, 0.3}, {3, 0.11, 4.0}},
    {{14, 0.006, 4.2}, {6, 0.023, 1.7}, {2, 0.13, 0.8}},
};
constexpr double kRangeBase[3] = {318, 372, 432};

double Skyline(int32_t range, double x) {
    double y = kRangeBase[range];
    for (const Wave& w : kRanges[range]) y += w.amplitude * std::sin(w.frequency * x + w.phase);
    return y;
}

// One range: every column filled from its skyline down, shaded towards the foot, the skyline's pixel
// covered by the part of it below the line.
void Range(ThemeCanvas& canvas, int32_t range, uint32_t ridge, uint32_t foot) {
    for (int32_t x = 0; x < kWidth; ++x) {
        const double top = Skyline(range, x);
        const int32_t first = static_cast<int32_t>(std::ceil(top));
        for (int32_t y = std::max(first, 0); y < kHeight; ++y)
            canvas.Fill({x, y, 1, 1}, Lerp(ridge, foot, (y - top) / (kHeight - top)));
        const double cover = first - top;
        if (first >= 1 && cover > 0) canvas.Blend(x, first - 1, ridge, static_cast<uint32_t>(cover * 255));
    }
}

// A fir standing on the near range: a trunk under three tiers of branches.
void Tree(ThemeCanvas& canvas, int32_t x, int32_t height, uint32_t argb) {
    const int32_t foot = static_cast<int32_t>(Skyline(2, x)) + 6;
    canvas.Fill({x - 2, foot - height / 5, 4, height / 5}, argb);
    for (int32_t tier = 0; tier < 3; ++tier) {
        const int32_t tierHeight = height * 2 / 5, tierTop = foot - height + tier * height / 5;
        for (int32_t r = 0; r < tierHeight; ++r) {
            const int32_t half = (r + 1) * (height / 4 - (2 - tier) * 2) / tierHeight;
            canvas.Fill({x - half, tierTop + r, 2 * half + 1, 1}, argb);
        }
    }
}

// The text with a dark rim, so that it reads over any sky.
void Lettering(ThemeCanvas& canvas, const ThemeCell& c, const std::u16string& text, uint32_t ink, int32_t height,
               ThemeScript script) {
    constexpr int32_t kRim[][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {3, 3}};
    for (const auto& [dx, dy] : kRim)
        canvas.Caption({c.x + dx, c.y + dy, c.width, c.height}, text, 0xA0101018u, height, 4, script);
    canvas.Caption(c, text, ink, height, 4, script);
}

void Paint(ThemeCanvas& canvas, const Palette& p) {
    const ThemeCell page{0, 0, kWidth, kHeight};
    canvas.Gradient({0, 0, kWidth, p.horizon}, p.skyTop, p.skyHorizon);
    canvas.Fill({0, p.horizon, kWidth, kHeight - p.horizon}, p.skyHorizon);
    if (p.stars)
        for (int32_t i = 0; i < 40; ++i) {
            const int32_t x = (i * 389 + 57) % kWidth, y = (i * 151 + 13) % 120;
            if (x > 180 && x < 840) continue;   // the name stands there
            canvas.Fill({x, y, 2, 2}, 0xFFF0E8D8u);
        }
    // The glow fades outwards: rings of it laid over each other, the most towards the sun.
    for (int32_t ring = 8; ring >= 1; --ring) canvas.Disc(page, p.sunX, p.sunY, p.sunRadius + ring * p.sunRadius / 8, p.sunGlow);
    canvas.Disc(page, p.sunX, p.sunY, p.sunRadius, p.sun);
    if (p.clouds)
        for (const auto& [x, y] : {std::pair{96, 150}, std::pair{230, 292}, std::pair{930, 236}})
            for (int32_t puff = 0; puff < 4; ++puff)
                canvas.Disc(page, x + puff * 22 - 33, y - (puff % 3 == 1 ? 10 : 0), 18 + puff % 2 * 6, 0xFFF2F6FAu);
    for (int32_t range = 0; range < 3; ++range) Range(canvas, range, p.ranges[range][0], p.ranges[range][1]);
    for (const auto& [x, height] : {std::pair{70, 60}, std::pair{104, 44}, std::pair{610, 52}, std::pair{642, 70},
                                    std::pair{676, 48}, std::pair{930, 58}, std::pair{962, 40}})
        Tree(canvas, x, height, p.trees);

    // The name and the line in the sky, clear of the middle.
    const ThemeScript latin = ThemeScript::Latin;
    Lettering(canvas, {212, 26, 600, 124}, SampleTextOf(ThemeText::kGameName, kSampleEnglish), kThemeInk, 104, latin);
    Lettering(canvas, {212, 150, 600, 44}, SampleTextOf(kLoadingLine, kSampleEnglish), 0xFFFFFFFFu, 34, latin);
    Lettering(canvas, {212, 192, 600, 42}, SampleTextOf(kLoadingLine, kSampleChinese), 0xFFFFFFFFu, 30, ThemeScript::Chinese);
}

// The next mip level: each texel the mean of the four below it.
std::vector<uint32_t> Halved(const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
    const int32_t w = std::max(width / 2, 1), h = std::max(height / 2, 1);
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t texel = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                uint32_t sum = 0;
                for (int32_t dy = 0; dy < 2; ++dy)
                    for (int32_t dx = 0; dx < 2; ++dx) {
                        const int32_t sx = std::min(2 * x + dx, width - 1), sy = std::min(2 * y + dy, height - 1);
                        sum += pixels[static_cast<size_t>(sy) * width + sx] >> shift & 0xFF;
                    }
                texel |= (sum + 2) / 4 << shift;
            }
            out[static_cast<size_t>(y) * w + x] = texel;
        }
    return out;
}

} // namespace

uint32_t SamplePicture::At(double fx, double fy) const {
    const int32_t x = std::clamp(static_cast<int32_t>(fx * width), 0, width - 1);
    const int32_t y = std::clamp(static_cast<int32_t>(fy * height), 0, height - 1);
    return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
}

std::string SampleLoadingPictureName(uint32_t index) { return "loading" + std::to_string(index + 1) + ".dds"; }

SamplePicture SampleLoadingPicture(uint32_t index) {
    ThemeCanvas canvas(kWidth, kHeight);
    Paint(canvas, kPalettes[std::min(index, kSampleLoadingPictureCount - 1)]);
    SamplePicture picture{kWidth, kHeight, std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight)};
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) picture.pixels[static_cast<size_t>(y) * kWidth + x] = canvas.At(x, y);
    return picture;
}

std::vector<uint8_t> SampleLoadingPictureDds(uint32_t index) {
    const SamplePicture picture = SampleLoadingPicture(index);
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> level = picture.pixels;
    int32_t w = picture.width, h = picture.height;
    uint32_t levels = 0;
    for (;; ++levels) {
        for (uint32_t texel : level)
            for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(texel >> (8 * b)));
        if (w == 1 && h == 1) break;
        level = Halved(level, w, h);
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    return DdsBytes(DdsFile(DdsPixelFormatOf(plat::D3DFMT_A8R8G8B8), static_cast<uint32_t>(picture.width),
                            static_cast<uint32_t>(picture.height), levels + 1, std::move(bytes)));
}

} // namespace datagen
