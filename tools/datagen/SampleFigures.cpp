/*
 * Builds three sample figures (a person, a four-legged beast and a banner) from coloured boxes
 * hung on bones, and writes their models, animations and side files. Each FigureDesc lists bones
 * with parent indices and rest offsets, plus named parts that are lists of boxes. FigureModel
 * turns a part into one skinned mesh textured from the 4 x 4 cell sheet that FigureTexture draws.
 * FigureAnimations samples a pose function for each kind over each animation's frames.
 * FigureActionList, FigureOffsets and FigureSetup supply the action modes, the movement per
 * animation and the boxes per animation for the person and the beast. WriteSampleFigures ties
 * these together and stops at the first failed write.
 */
#include "tools/datagen/SampleFigures.h"

#include "platform/core/Files.h"
#include "tools/datagen/ActionListWriters.h"
#include "tools/datagen/ImageWriters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace datagen {

namespace {

constexpr float kPi = 3.14159265f;

// The cells of "figure.tga": 4 x 4 cells of 16 texels. The trousers and the fur, what a figure shows at its
// middle, are hues the ground and the sky never take (FigureMiddleColours).
enum Cell : uint32_t {
    kSkinLight, kSkinDark, kShirtBlue, kTrousersPurple, kBoots, kHairBrown, kHairFair, kShirtRed,
    kTrousersViolet, kFur, kFurDark, kHorn, kEye, kBelt,
};
// Indexed by Cell, as 0xRRGGBB. These 14 colours fill cells 0 to 13 of the 16 cells, and
// FigureTexture paints the last two grey.
constexpr uint32_t kCellColours[] = {0xE0B090, 0x8A5A3A, 0x3050A0, 0xA030C0, 0x302020, 0x4A2A10, 0xD8C060,
                                     0xA03028, 0x8A2AB0, 0xC03058, 0x802040, 0xE8E0C8, 0x101010, 0x20150A};
// Cells are 16 texels wide, four to a row, so the texture is 64 x 64.
constexpr uint32_t kCellSize = 16, kCellsPerRow = 4, kTextureSize = kCellSize * kCellsPerRow;

// Each cell its colour with a small texel noise, so that no face is one flat colour.
std::vector<uint8_t> FigureTexture() {
    std::vector<uint8_t> pixels;
    for (uint32_t y = 0; y < kTextureSize; ++y)
        for (uint32_t x = 0; x < kTextureSize; ++x) {
            // The cell index runs row by row. Texel (20, 35) lies in column 1, row 2, so it is
            // cell 9 (kFur).
            const uint32_t cell = y / kCellSize * kCellsPerRow + x / kCellSize;
            const uint32_t rgb = cell < std::size(kCellColours) ? kCellColours[cell] : 0x808080;
            // A fixed hash of the texel's position gives noise from -8 to 8, the same on every
            // run.
            const int noise = static_cast<int>((x * 7919u + y * 104729u) % 17u) - 8;
            const auto channel = [&](int shift) {
                return static_cast<uint8_t>(std::clamp(static_cast<int>(rgb >> shift & 0xFF) + noise, 0, 255));
            };
            // The bytes go in blue, green, red, alpha order for the TGA. For kTrousersPurple
            // (0xA030C0), the blue byte is 0xC0 before noise.
            pixels.insert(pixels.end(), {channel(0), channel(8), channel(16), 0xFF});
        }
    return TgaBytes(TgaFile(kTextureSize, kTextureSize, 32, kTgaTopDown | 8, pixels));
}

// Hamilton product of quaternions stored as x, y, z, w; the result turns by b first, then by a.
Quat Multiply(const Quat& a, const Quat& b) {
    return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
            a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

// Half-angle form of a turn about the x axis; AboutX(pi) gives (1, 0, 0, 0).
Quat AboutX(float angle) { return {std::sin(angle / 2.0f), 0.0f, 0.0f, std::cos(angle / 2.0f)}; }
Quat AboutY(float angle) { return {0.0f, std::sin(angle / 2.0f), 0.0f, std::cos(angle / 2.0f)}; }
// A hanging limb swung toward +z (the figure's front) by the angle; a negative angle swings it back.
Quat Swing(float angle) { return AboutX(-angle); }
const Quat kRest{0.0f, 0.0f, 0.0f, 1.0f};

// Smoothstep: 0 at 0, 0.5 at 0.5 and 1 at 1, with zero slope at both ends, so eased moves start
// and stop gently.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// One bone's pose in one animation at phase t (0 to 1): its turn and how far it moved from its rest offset.
struct Pose {
    Quat turn = kRest;
    Vec3 shift{0.0f, 0.0f, 0.0f};
};

// One animation's name, frame count and milliseconds per frame.
struct AnimTiming {
    const char* name;
    uint32_t frames, msPerFrame;
};
constexpr AnimTiming kTimings[] = {
    {"idle", 41, 50}, {"walk", 25, 40}, {"run", 17, 40}, {"attack", 21, 40},
    {"hit", 13, 40},  {"death", 31, 40}, {"walkback", 25, 40}, {"runback", 17, 40},
};
// FigureAnimations and FigureSetup index this table by FigureAnim, so its order must follow the
// enum's.
static_assert(std::size(kTimings) == static_cast<size_t>(FigureAnim::Count));

bool Is(const char* name, const char* what) { return std::strcmp(name, what) == 0; }
// Bones on the left carry ".L" in their names, as upperarm.L does; every other bone counts as a
// right one.
bool Left(const char* name) { return std::strstr(name, ".L") != nullptr; }

// Arms and legs swing in opposite pairs while walking and running; stride is the legs' swing.
Pose PersonStride(const char* bone, float t, float stride, float bob) {
    // side is +1 for left limbs and -1 for right ones, so the two sides swing in opposite phase.
    const float s = std::sin(2.0f * kPi * t), side = Left(bone) ? 1.0f : -1.0f;
    Pose p;
    // The pelvis bobs twice per cycle, rising by bob at t = 0 and t = 0.5 and resting at t = 0.25
    // and t = 0.75.
    if (Is(bone, "pelvis")) p.shift = {0.0f, bob * std::fabs(std::cos(2.0f * kPi * t)), 0.0f};
    if (Is(bone, "chest")) p.turn = Swing(0.15f * stride);
    if (std::strstr(bone, "thigh")) p.turn = Swing(side * stride * s);
    // The knee bends back only in the half cycle where side * cos is positive. So each shin bends
    // in turn and stays straight for the other half.
    if (std::strstr(bone, "shin")) p.turn = Swing(-stride * 1.2f * std::max(0.0f, side * std::cos(2.0f * kPi * t)));
    // Each arm swings against the thigh on its own side, at 0.8 of the stride.
    if (std::strstr(bone, "upperarm")) p.turn = Swing(-side * 0.8f * stride * s);
    // The forearms hold a fixed bend that grows with the stride.
    if (std::strstr(bone, "forearm")) p.turn = Swing(0.3f + stride);
    return p;
}

Pose PersonPose(FigureAnim anim, const char* bone, float t) {
    const float wave = std::sin(2.0f * kPi * t), bump = std::sin(kPi * t);
    Pose p;
    switch (anim) {
    case FigureAnim::Idle:
        if (Is(bone, "chest")) p.turn = Swing(0.03f * wave);
        if (std::strstr(bone, "upperarm")) p.turn = Swing(0.05f * wave);
        if (std::strstr(bone, "forearm")) p.turn = Swing(0.15f);
        break;
    case FigureAnim::Walk: return PersonStride(bone, t, 0.45f, 1.0f);
    // Backward gaits play the stride with the phase reversed (t goes from 1 to 0) and a shorter
    // swing.
    case FigureAnim::WalkBack: return PersonStride(bone, 1.0f - t, 0.35f, 1.0f);
    case FigureAnim::Run: return PersonStride(bone, t, 0.8f, 2.5f);
    case FigureAnim::RunBack: return PersonStride(bone, 1.0f - t, 0.6f, 2.0f);
    case FigureAnim::Attack: {
        // The right arm rises over the head, strikes down in front and comes back.
        const float raise = t < 0.4f ? Smooth(t / 0.4f) * 2.8f : t < 0.6f ? 2.8f - Smooth((t - 0.4f) / 0.2f) * 2.4f
                                                                          : 0.4f * (1.0f - Smooth((t - 0.6f) / 0.4f));
        if (Is(bone, "upperarm.R")) p.turn = Swing(raise);
        if (Is(bone, "forearm.R")) p.turn = Swing(0.3f);
        // The chest leans forward, then twists about y; both peak at mid-attack, where bump is 1.
        if (Is(bone, "chest")) p.turn = Multiply(AboutY(-0.3f * bump), Swing(0.15f * bump));
        if (Is(bone, "thigh.L")) p.turn = Swing(0.3f * bump);
        break;
    }
    case FigureAnim::Hit:
        // The figure recoils backward: the pelvis shifts 3 units toward -z while the chest and
        // head lean back, all peaking at t = 0.5.
        if (Is(bone, "pelvis")) p.shift = {0.0f, 0.0f, -3.0f * bump};
        if (Is(bone, "chest")) p.turn = Swing(-0.35f * bump);
        if (Is(bone, "head")) p.turn = Swing(-0.3f * bump);
        if (std::strstr(bone, "upperarm")) p.turn = Swing(0.5f * bump);
        break;
    case FigureAnim::Death: {
        // Falls on the back: the pelvis turns a quarter and drops to lie 6 above the ground.
        const float k = Smooth(t);
        if (Is(bone, "pelvis")) {
            // At t = 1 the pelvis has turned a quarter about x and dropped 41.5 from its rest
            // height of 47.5, so it ends at 47.5 - 41.5 = 6.
            p.turn = AboutX(-kPi / 2.0f * k);
            p.shift = {0.0f, -41.5f * k, 0.0f};
        }
        if (std::strstr(bone, "thigh")) p.turn = Swing(0.5f * bump);
        if (std::strstr(bone, "shin")) p.turn = Swing(-0.6f * bump);
        if (std::strstr(bone, "upperarm")) p.turn = Swing(1.2f * k);
        break;
    }
    case FigureAnim::Count: break;
    }
    return p;
}

// The beast's legs move in diagonal pairs: front left with back right.
Pose BeastStride(const char* bone, float t, float stride, float bob) {
    const float s = std::sin(2.0f * kPi * t);
    Pose p;
    // The body bobs like the person's pelvis, and the tail sways about y once per cycle.
    if (Is(bone, "body")) p.shift = {0.0f, bob * std::fabs(std::cos(2.0f * kPi * t)), 0.0f};
    if (Is(bone, "head")) p.turn = AboutX(0.1f * stride * s);
    if (Is(bone, "tail")) p.turn = AboutY(0.4f * s);
    // Front left and back right share one phase; front right and back left take the opposite one.
    if (Is(bone, "leg.FL") || Is(bone, "leg.BR")) p.turn = Swing(stride * s);
    if (Is(bone, "leg.FR") || Is(bone, "leg.BL")) p.turn = Swing(-stride * s);
    return p;
}

Pose BeastPose(FigureAnim anim, const char* bone, float t) {
    const float wave = std::sin(2.0f * kPi * t), bump = std::sin(kPi * t);
    Pose p;
    switch (anim) {
    case FigureAnim::Idle:
        if (Is(bone, "head")) p.turn = AboutX(0.08f * wave);
        if (Is(bone, "tail")) p.turn = AboutY(0.3f * wave);
        break;
    case FigureAnim::Walk: return BeastStride(bone, t, 0.4f, 1.0f);
    case FigureAnim::WalkBack: return BeastStride(bone, 1.0f - t, 0.3f, 1.0f);
    case FigureAnim::Run: return BeastStride(bone, t, 0.75f, 3.0f);
    case FigureAnim::RunBack: return BeastStride(bone, 1.0f - t, 0.5f, 2.0f);
    case FigureAnim::Attack:
        // A lunge with the horns lowered.
        if (Is(bone, "body")) p.shift = {0.0f, 0.0f, 9.0f * bump};
        if (Is(bone, "head")) p.turn = AboutX(0.7f * bump);
        if (Is(bone, "leg.BL") || Is(bone, "leg.BR")) p.turn = Swing(-0.4f * bump);
        break;
    case FigureAnim::Hit:
        // The body is pushed 4 units toward -z and the head turns the opposite way to the attack's
        // nod.
        if (Is(bone, "body")) p.shift = {0.0f, 0.0f, -4.0f * bump};
        if (Is(bone, "head")) p.turn = AboutX(-0.4f * bump);
        break;
    case FigureAnim::Death: {
        // Rolls onto its side.
        const float k = Smooth(t);
        if (Is(bone, "body")) {
            // At t = 1 the body has turned a quarter about z and sits 20 units lower.
            p.turn = AboutZ(kPi / 2.0f * k);
            p.shift = {0.0f, -20.0f * k, 0.0f};
        }
        if (Is(bone, "head")) p.turn = AboutX(-0.3f * k);
        break;
    }
    case FigureAnim::Count: break;
    }
    return p;
}

// The banner's cloth waves in the wind, each segment a little after the one nearer the pole.
Pose BannerPose(const char* bone, float t) {
    Pose p;
    if (std::strstr(bone, "cloth")) {
        // The digit after "cloth" is the segment, and each segment lags a quarter cycle. At t = 0,
        // cloth0 is at sin 0 while cloth1 is at sin(-pi/2), turned the full -0.3. The pole has no
        // "cloth" in its name and stays at rest.
        const float segment = static_cast<float>(bone[5] - '0');
        p.turn = AboutY(0.3f * std::sin(2.0f * kPi * (t - segment / 4.0f)));
    }
    return p;
}
// FigureAnimations uses this table in place of kTimings for banners.
constexpr AnimTiming kBannerTimings[] = {{"wave", 41, 40}};

Vec3 Add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

bool Save(const std::string& path, const std::vector<uint8_t>& bytes) { return plat::WriteFileReplacing(path.c_str(), bytes); }
bool SaveText(const std::string& path, const std::string& text) {
    return plat::WriteFileReplacing(path.c_str(), text.data(), text.size());
}

// The six faces of a box: the axis of the normal and its sign.
struct Face {
    int axis;
    float side;
    uint32_t shade;                                       // vertex colour, for a device drawing without lights
};
// Top faces are brightest and bottom faces darkest, with the sides in between, so boxes keep their
// shape without lighting.
constexpr Face kFaces[] = {{1, 1.0f, 0xFFFFFFFFu}, {1, -1.0f, 0xFFA0A0A0u}, {0, 1.0f, 0xFFD0D0D0u},
                           {0, -1.0f, 0xFFD0D0D0u}, {2, 1.0f, 0xFFE8E8E8u}, {2, -1.0f, 0xFFC0C0C0u}};

void AppendBox(ModelMeshDesc& mesh, const Vec3& centre, const Vec3& half, uint32_t bone, uint32_t cell) {
    // The face's texels: the cell's inner part, away from its neighbours' colours.
    const float u0 = static_cast<float>(cell % kCellsPerRow * kCellSize + 3) / kTextureSize;
    const float v0 = static_cast<float>(cell / kCellsPerRow * kCellSize + 3) / kTextureSize;
    const float span = static_cast<float>(kCellSize - 6) / kTextureSize;
    for (const Face& face : kFaces) {
        // a and b are the two axes in the face's plane, taken in cyclic order after the normal's
        // axis. For the top face (y) they are z and x.
        const size_t n = static_cast<size_t>(face.axis), a = (n + 1) % 3, b = (n + 2) % 3;
        const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            ModelVertexDesc v;
            // Every corner lies on the face's plane, offset along a and b by the box's half sizes.
            v.position[n] = centre[n] + face.side * half[n];
            v.position[a] = centre[a] + c[0] * half[a];
            v.position[b] = centre[b] + c[1] * half[b];
            v.normal = {0.0f, 0.0f, 0.0f};
            v.normal[n] = face.side;
            v.diffuse = face.shade;
            const float u = u0 + (c[0] + 1.0f) / 2.0f * span, w = v0 + (c[1] + 1.0f) / 2.0f * span;
            // Both uv sets carry the same coordinates.
            v.uv = {u, w, u, w};
            mesh.vertices.push_back(v);
            ModelWeightDesc weight;
            // Each vertex is bound wholly to its box's bone through the first weight slot. The
            // slot value is the bone index, which FigureModel's palette maps to the same bone.
            weight.slots = {static_cast<uint8_t>(bone), 0, 0, 0};
            mesh.weights.push_back(weight);
        }
        // Clockwise seen from outside: the front of a face for the device.
        constexpr uint32_t kPositive[6] = {0, 1, 2, 0, 2, 3}, kNegative[6] = {0, 2, 1, 0, 3, 2};
        // Negative faces use the reversed order because their a, b frame appears mirrored when
        // seen from outside.
        for (uint32_t k : face.side > 0.0f ? kPositive : kNegative) mesh.indices.push_back(first + k);
    }
}

} // namespace

FigureDesc PersonFigure() {
    FigureDesc f;
    f.kind = FigureDesc::Kind::Person;
    // Parents index earlier entries. forearm.L (4) hangs from upperarm.L (3), which hangs from
    // chest (1) on the pelvis root, so forearm.L's rest place is (12, 58.5, 0).
    f.bones = {
        {"pelvis", -1, {0.0f, 47.5f, 0.0f}},   {"chest", 0, {0.0f, 15.0f, 0.0f}},        {"head", 1, {0.0f, 14.0f, 0.0f}},
        {"upperarm.L", 1, {12.0f, 11.0f, 0.0f}}, {"forearm.L", 3, {0.0f, -15.0f, 0.0f}}, {"upperarm.R", 1, {-12.0f, 11.0f, 0.0f}},
        {"forearm.R", 5, {0.0f, -15.0f, 0.0f}},  {"thigh.L", 0, {5.0f, -2.5f, 0.0f}},   {"shin.L", 7, {0.0f, -22.5f, 0.0f}},
        {"thigh.R", 0, {-5.0f, -2.5f, 0.0f}},   {"shin.R", 9, {0.0f, -22.5f, 0.0f}},
    };
    // height sizes FigureSetup's boxes, and the speeds feed FigureOffsets.
    f.height = 90.0f;
    f.walkSpeed = 150.0f;
    f.runSpeed = 420.0f;
    // The box bone numbers below follow the bone list's order: arms at 3 and 5, legs at 7 and 9,
    // each followed by its lower segment. Reordering the bones would move every box.
    const auto body = [](uint32_t shirt, uint32_t trousers) {
        std::vector<FigureBox> boxes = {
            {0, {0.0f, 1.0f, 0.0f}, {8.5f, 4.5f, 5.0f}, trousers},
            {0, {0.0f, 5.5f, 0.0f}, {8.75f, 1.25f, 5.25f}, kBelt},
            {1, {0.0f, 1.0f, 0.0f}, {9.0f, 11.0f, 5.5f}, shirt},
            {1, {0.0f, 12.5f, 0.0f}, {2.5f, 1.5f, 2.5f}, kSkinLight},       // the neck
        };
        for (uint32_t arm : {3u, 5u}) {
            boxes.push_back({arm, {0.0f, -7.0f, 0.0f}, {3.0f, 7.5f, 3.0f}, shirt});
            boxes.push_back({arm + 1, {0.0f, -6.5f, 0.0f}, {2.5f, 6.5f, 2.5f}, kSkinLight});
            boxes.push_back({arm + 1, {0.0f, -15.0f, 0.5f}, {2.5f, 2.0f, 3.0f}, kSkinLight});   // the hand
        }
        for (uint32_t leg : {7u, 9u}) {
            boxes.push_back({leg, {0.0f, -11.0f, 0.0f}, {4.0f, 11.5f, 4.0f}, trousers});
            boxes.push_back({leg + 1, {0.0f, -10.5f, 0.0f}, {3.5f, 10.5f, 3.5f}, trousers});
            boxes.push_back({leg + 1, {0.0f, -22.0f, 2.0f}, {3.75f, 2.0f, 6.0f}, kBoots});
        }
        return boxes;
    };
    const auto head = [](uint32_t skin) {
        return std::vector<FigureBox>{
            {2, {0.0f, 6.5f, 0.0f}, {5.0f, 6.5f, 5.5f}, skin},
            {2, {0.0f, 5.5f, 6.0f}, {1.0f, 1.5f, 1.0f}, skin},            // the nose
            {2, {2.25f, 8.0f, 5.6f}, {1.0f, 0.75f, 0.25f}, kEye},
            {2, {-2.25f, 8.0f, 5.6f}, {1.0f, 0.75f, 0.25f}, kEye},
        };
    };
    // Each part's key is the model file written for it; the variants differ only in their cells'
    // colours.
    f.parts["person_body0.zpm"] = body(kShirtBlue, kTrousersPurple);
    f.parts["person_body1.zpm"] = body(kShirtRed, kTrousersViolet);
    f.parts["person_head0.zpm"] = head(kSkinLight);
    f.parts["person_head1.zpm"] = head(kSkinDark);
    f.parts["person_hair0.zpm"] = {{2, {0.0f, 12.0f, -0.5f}, {5.5f, 1.75f, 6.0f}, kHairBrown},
                                   {2, {0.0f, 8.0f, -5.0f}, {5.5f, 4.0f, 1.5f}, kHairBrown}};
    // Whole figures for the non-player list, which names one model a character.
    for (const auto& [file, parts] : {std::pair<const char*, std::vector<std::vector<FigureBox>>>{
                                          "person.zpm", {body(kShirtBlue, kTrousersPurple), head(kSkinLight)}},
                                      {"person_alt.zpm", {body(kShirtRed, kTrousersViolet), head(kSkinDark)}}})
        for (const auto& boxes : parts) f.parts[file].insert(f.parts[file].end(), boxes.begin(), boxes.end());
    f.parts["person_hair1.zpm"] = {{2, {0.0f, 12.0f, -0.5f}, {5.75f, 2.0f, 6.25f}, kHairFair},
                                   {2, {0.0f, 4.0f, -5.25f}, {5.75f, 8.0f, 1.5f}, kHairFair},
                                   {2, {5.25f, 7.0f, 0.0f}, {1.0f, 5.0f, 4.5f}, kHairFair},
                                   {2, {-5.25f, 7.0f, 0.0f}, {1.0f, 5.0f, 4.5f}, kHairFair}};
    // Hair is appended from parts already stored, so both hair parts must be assigned before this
    // loop runs.
    for (const auto& [file, hair] : {std::pair<const char*, const char*>{"person.zpm", "person_hair0.zpm"},
                                     {"person_alt.zpm", "person_hair1.zpm"}})
        f.parts[file].insert(f.parts[file].end(), f.parts[hair].begin(), f.parts[hair].end());
    return f;
}

FigureDesc BeastFigure() {
    FigureDesc f;
    f.kind = FigureDesc::Kind::Beast;
    // The head, tail and legs all hang from the body root; the legs sit 7 units to each side and
    // 16 ahead or behind.
    f.bones = {
        {"body", -1, {0.0f, 30.0f, 0.0f}},       {"head", 0, {0.0f, 6.0f, 21.0f}},      {"tail", 0, {0.0f, 5.0f, -22.5f}},
        {"leg.FL", 0, {7.0f, -6.0f, 16.0f}},   {"leg.FR", 0, {-7.0f, -6.0f, 16.0f}}, {"leg.BL", 0, {7.0f, -6.0f, -16.0f}},
        {"leg.BR", 0, {-7.0f, -6.0f, -16.0f}},
    };
    f.height = 48.0f;
    f.walkSpeed = 120.0f;
    f.runSpeed = 500.0f;
    std::vector<FigureBox> boxes = {
        {0, {0.0f, 0.0f, 0.0f}, {10.0f, 8.5f, 22.0f}, kFur},
        {0, {0.0f, 4.0f, 14.0f}, {11.0f, 7.5f, 7.0f}, kFurDark},      // the mane
        {1, {0.0f, 0.0f, 7.0f}, {6.5f, 6.0f, 8.0f}, kFurDark},
        {1, {0.0f, -2.0f, 17.0f}, {4.0f, 3.5f, 3.0f}, kFur},            // the snout
        {1, {3.5f, 2.5f, 15.25f}, {1.0f, 1.0f, 0.25f}, kEye},
        {1, {-3.5f, 2.5f, 15.25f}, {1.0f, 1.0f, 0.25f}, kEye},
        {1, {5.5f, 8.0f, 4.0f}, {1.5f, 5.0f, 1.5f}, kHorn},
        {1, {-5.5f, 8.0f, 4.0f}, {1.5f, 5.0f, 1.5f}, kHorn},
        {2, {0.0f, 0.0f, -8.0f}, {2.0f, 2.0f, 8.0f}, kFurDark},
    };
    // Bones 3 to 6 are the four legs, each given a leg box and a hoof.
    for (uint32_t leg = 3; leg <= 6; ++leg) {
        boxes.push_back({leg, {0.0f, -10.5f, 0.0f}, {3.0f, 10.5f, 3.0f}, kFur});
        boxes.push_back({leg, {0.0f, -22.0f, 0.0f}, {3.5f, 2.0f, 3.5f}, kBoots});   // the hoof
    }
    f.parts["beast.zpm"] = boxes;
    return f;
}

FigureDesc BannerFigure() {
    FigureDesc f;
    f.kind = FigureDesc::Kind::Banner;
    // cloth0 sits 300 up the pole and 4 to its side, and each further cloth bone is 30 along x
    // from the one before.
    f.bones = {{"pole", -1, {0.0f, 0.0f, 0.0f}}, {"cloth0", 0, {4.0f, 300.0f, 0.0f}}, {"cloth1", 1, {30.0f, 0.0f, 0.0f}},
               {"cloth2", 2, {30.0f, 0.0f, 0.0f}}, {"cloth3", 3, {30.0f, 0.0f, 0.0f}}};
    f.height = 320.0f;
    std::vector<FigureBox> boxes = {{0, {0.0f, 160.0f, 0.0f}, {4.0f, 160.0f, 4.0f}, kBelt},
                                    {0, {0.0f, 322.0f, 0.0f}, {6.0f, 4.0f, 6.0f}, kHorn}};
    // Bones 1 to 4 each carry a 30 x 80 panel that starts at the bone and hangs down, alternating
    // red and horn-coloured.
    for (uint32_t c = 1; c <= 4; ++c) boxes.push_back({c, {15.0f, -40.0f, 0.0f}, {15.0f, 40.0f, 1.0f}, c % 2 ? kShirtRed : kHorn});
    f.parts["banner.zpm"] = boxes;
    return f;
}

// Banners have no middle colours and get an empty list.
std::vector<uint32_t> FigureMiddleColours(FigureDesc::Kind kind) {
    switch (kind) {
    case FigureDesc::Kind::Person: return {kCellColours[kTrousersPurple], kCellColours[kTrousersViolet]};
    case FigureDesc::Kind::Beast: return {kCellColours[kFur], kCellColours[kFurDark]};
    case FigureDesc::Kind::Banner: break;
    }
    return {};
}

// Sums the rest offsets from the bone up its parent chain to the root, whose parent is -1; the
// loop stops only at -1. For shin.R (10): (0, -22.5, 0) + (-5, -2.5, 0) + (0, 47.5, 0) = (-5,
// 22.5, 0).
Vec3 FigureBonePlace(const FigureDesc& figure, uint32_t bone) {
    Vec3 place{0.0f, 0.0f, 0.0f};
    for (int32_t b = static_cast<int32_t>(bone); b >= 0; b = figure.bones[static_cast<size_t>(b)].parent)
        place = Add(place, figure.bones[static_cast<size_t>(b)].offset);
    return place;
}

ModelFileDesc FigureModel(const FigureDesc& figure, const std::vector<FigureBox>& boxes) {
    ModelFileDesc model;
    // The palette maps each slot to the bone of the same index.
    model.boneCount = static_cast<uint32_t>(figure.bones.size());
    ModelMeshDesc mesh;
    mesh.name = "figure";
    for (uint8_t b = 0; b < figure.bones.size(); ++b) mesh.palette.push_back(b);
    // Each box is placed in model space at its bone's rest place plus its own centre, so the mesh
    // is built in the rest pose.
    for (const FigureBox& box : boxes) AppendBox(mesh, Add(FigureBonePlace(figure, box.bone), box.centre), box.half, box.bone, box.cell);
    FitMeshBox(mesh);
    model.meshes.push_back(std::move(mesh));
    ModelMaterialDesc material;
    material.ambient = 0xFFFFFFFFu;
    material.diffuse = 0xFFFFFFFFu;
    // One white material, textured with the shared figure sheet, serves every part.
    material.textures = {"Textures\\figure.tga"};
    material.userShader = "";
    model.materials = {{material}};
    return model;
}

AnimFileDesc FigureAnimations(const FigureDesc& figure) {
    const bool banner = figure.kind == FigureDesc::Kind::Banner;
    const std::vector<AnimTiming> timings = banner ? std::vector<AnimTiming>(std::begin(kBannerTimings), std::end(kBannerTimings))
                                                   : std::vector<AnimTiming>(std::begin(kTimings), std::end(kTimings));
    // Banners get BannerPose for their single animation. For the other kinds the animation index
    // is cast to FigureAnim, so it relies on kTimings following the enum.
    const auto pose = [&figure](uint32_t a, const char* bone, float t) {
        switch (figure.kind) {
        case FigureDesc::Kind::Person: return PersonPose(static_cast<FigureAnim>(a), bone, t);
        case FigureDesc::Kind::Beast: return BeastPose(static_cast<FigureAnim>(a), bone, t);
        case FigureDesc::Kind::Banner: break;
        }
        return BannerPose(bone, t);
    };
    AnimFileDesc file;
    // The animations are listed once, and each bone then gets one track per animation in the same
    // order.
    for (const AnimTiming& timing : timings) file.animations.push_back({timing.name, timing.frames, timing.msPerFrame, false});
    for (uint32_t b = 0; b < figure.bones.size(); ++b) {
        const FigureBone& desc = figure.bones[b];
        BoneDesc bone;
        bone.name = desc.name;
        bone.index = b;
        bone.parent = desc.parent;
        bone.pivot = desc.offset;
        const Vec3 place = FigureBonePlace(figure, b);
        // The bind matrix's translation entries hold minus the bone's rest place from
        // FigureBonePlace.
        bone.bind[12] = -place[0];
        bone.bind[13] = -place[1];
        bone.bind[14] = -place[2];
        for (uint32_t a = 0; a < timings.size(); ++a) {
            AnimTrackDesc track;
            for (uint32_t k = 0; k < timings[a].frames; ++k) {
                // Frames span t = 0 to 1 inclusive; for idle's 41 frames, t steps by 0.025. In the
                // periodic motions the last frame repeats the first pose, so the loop closes.
                // Every timing has at least 13 frames, so the divisor is never zero.
                const float t = static_cast<float>(k) / static_cast<float>(timings[a].frames - 1);
                const Pose at = pose(a, desc.name, t);
                // Positions are the rest offset plus the pose's shift. Rotations are the pose's
                // turn, which stays kRest when the pose leaves the bone alone.
                track.positions.push_back(Add(desc.offset, at.shift));
                track.rotations.push_back(at.turn);
            }
            bone.tracks.push_back(std::move(track));
        }
        file.bones.push_back(std::move(bone));
    }
    return file;
}

std::string FigureActionList() {
    // One line per action up to the attack action, so the attack is the list's last entry.
    constexpr int32_t kActions = kFigureAttackAction + 1;
    const auto anim = [](FigureAnim a) { return static_cast<int32_t>(a); };
    // Every action defaults to Idle, and the listed slots play movement, death, hit and attack.
    std::vector<int32_t> living(kActions, anim(FigureAnim::Idle));
    living[3] = living[7] = living[8] = anim(FigureAnim::Walk);
    living[4] = anim(FigureAnim::WalkBack);
    living[5] = anim(FigureAnim::Run);
    living[6] = anim(FigureAnim::RunBack);
    living[23] = anim(FigureAnim::Death);
    living[24] = anim(FigureAnim::Hit);
    living[kFigureAttackAction] = anim(FigureAnim::Attack);
    // Each action line plays its one animation with its tail and a blend of 1.
    const auto mode = [&](const char* name, const std::vector<int32_t>& anims) {
        ActionModeDesc m{name, {}};
        for (int32_t a : anims) {
            ActionLineDesc line;
            line.anims = {a};
            line.withTail = true;
            line.blend = 1;
            m.actions.push_back(line);
        }
        return m;
    };
    ActionListDesc list;
    // peace and combat share the living table; resting plays Idle for every action and dead plays
    // Death.
    list.modes = {mode("peace", living), mode("combat", living), mode("resting", std::vector<int32_t>(kActions, anim(FigureAnim::Idle))),
                  mode("dead", std::vector<int32_t>(kActions, anim(FigureAnim::Death)))};
    return ActionListText(list);
}

std::string FigureOffsets(const FigureDesc& figure) {
    const auto at = [](FigureAnim a) { return static_cast<int32_t>(a); };
    // Only the movement animations move the figure, and only along z. Backward moves go at 0.6 and
    // 0.5 of the forward speeds, which gives -90 and -210 for the person.
    return AnimOffsetText({{at(FigureAnim::Walk), 0.0f, 0.0f, figure.walkSpeed},
                           {at(FigureAnim::Run), 0.0f, 0.0f, figure.runSpeed},
                           {at(FigureAnim::WalkBack), 0.0f, 0.0f, -figure.walkSpeed * 0.6f},
                           {at(FigureAnim::RunBack), 0.0f, 0.0f, -figure.runSpeed * 0.5f}});
}

std::vector<uint8_t> FigureSetup(const FigureDesc& figure) {
    AnimDataDesc data;
    data.boneCount = static_cast<uint32_t>(figure.bones.size());
    data.animationCount = static_cast<uint32_t>(std::size(kTimings));
    // Each animation gets a box centred at half the figure's height; for the person that is a
    // centre of 45 with a half height of 45. Death instead gets a low, long box 20 high.
    const float h = figure.height / 2.0f;
    for (uint32_t a = 0; a < data.animationCount; ++a) {
        if (static_cast<FigureAnim>(a) == FigureAnim::Death) data.boxes.push_back({Vec3{0.0f, 10.0f, 0.0f}, Vec3{35.0f, 10.0f, 50.0f}});
        else data.boxes.push_back({Vec3{0.0f, h, 0.0f}, Vec3{20.0f, h, 30.0f}});
    }
    return WriteAnimData(data);
}

bool WriteSampleFigures(const std::string& folder) {
    // The results of creating the folders are ignored, so a folder that already exists is no
    // failure here.
    for (const char* sub : {"/Models", "/Textures"}) plat::CreateDirectoryA((folder + sub).c_str(), nullptr);
    // The shared texture is written first, and a failure stops before any model is written.
    if (!Save(folder + "/Textures/figure.tga", FigureTexture())) return false;
    const std::pair<const char*, FigureDesc> figures[] = {{"person", PersonFigure()}, {"beast", BeastFigure()},
                                                          {"banner", BannerFigure()}};
    for (const auto& [name, figure] : figures) {
        const std::string at = folder + "/Models/" + name;
        if (!Save(at + ".zpa", WriteAnimFile(FigureAnimations(figure)))) return false;
        // A banner is a game object: no actions, movement or setup.
        if (figure.kind != FigureDesc::Kind::Banner &&
            (!Save(at + ".vad", FigureSetup(figure)) || !SaveText(at + ".txt", FigureActionList()) ||
             !SaveText(at + "off.txt", FigureOffsets(figure))))
            return false;
        // Each part becomes its own model file built on the figure's full bone set, so all of a
        // figure's parts share one skeleton and its one animation file.
        for (const auto& [file, boxes] : figure.parts)
            if (!Save(folder + "/Models/" + file, WriteModelFile(FigureModel(figure, boxes)))) return false;
    }
    return true;
}

} // namespace datagen
