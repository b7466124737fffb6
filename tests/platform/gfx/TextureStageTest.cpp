/*
 * Checks the fixed-function texture stages by drawing a quad with a set of stage states and
 * comparing one pixel with a colour worked out on the CPU. Split turns an ARGB constant into
 * channel fractions so each case can restate an operation's formula in floats, and Pack clamps and
 * rounds those fractions back to RGB for ExpectColour. Bgra lays a constant out byte by byte for
 * SolidTexture, so the texture holds the same channels the formulas read. The table-driven tests
 * set the stage states they vary inside the loop and clear the target before each draw, so a case
 * does not inherit the previous one's result.
 */
#include "GfxFixture.h"
#include <functional>

using namespace plat;

namespace {

// Channel values of the fixture's colours, as fractions.
struct Rgba { float r, g, b, a; };
// Reads alpha from the top byte and red, green and blue from the next three, each divided by 255:
// 0x80 gives 128 / 255 = .502.
Rgba Split(uint32_t c) {
    return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
}
// Clamps each fraction to 0..1 before scaling, so out-of-range results of operations such as
// SUBTRACT or ADD pin at 0 or 255, and rounds half away from zero: 0.5 gives lround(127.5) = 128,
// 0x80. The result has no alpha byte, matching the 0xRRGGBB values the tests expect.
uint32_t Pack(float r, float g, float b) {
    auto q = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return q(r) << 16 | q(g) << 8 | q(b);
}

constexpr uint32_t kDiffuse = 0x80406080;   // a .502, r .251, g .376, b .502
constexpr uint32_t kTexel = 0x40C04020;     // a .251, r .753, g .251, b .125
constexpr uint32_t kFactor = 0xFF2060A0;    // a 1, r .125, g .376, b .627
// a .188, r .063, g .125, b .188; only its RGB is compared, in the SPECULAR argument case.
constexpr uint32_t kSpecular = 0x30102030;

// Lowest byte first: blue, green, red, alpha, the memory order of an A8R8G8B8 texel. So
// Bgra(kTexel) is {0x20, 0x40, 0xC0, 0x40} and the texture samples as kTexel.
std::vector<uint8_t> Bgra(uint32_t c) {
    return {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 24)};
}

} // namespace

// One colour operation: op goes to COLOROP, arg0..arg2 to COLORARG0..2, and what names the case in
// the trace. The formula gets the three arguments' values for one channel; operations that take
// two arguments ignore x0.
struct OpCase {
    const char* what;
    DWORD op, arg0, arg1, arg2;
    std::function<float(float x0, float x1, float x2)> colour;   // per channel, from the documented formula
};

TEST_F(GfxTest, ColourOperationsFollowTheirFormulas) {
    // The three colours an argument can name; the alpha-blending cases read their .a directly,
    // since the value lambda below returns RGB only.
    const Rgba D = Split(kDiffuse), T = Split(kTexel), F = Split(kFactor);
    const OpCase cases[] = {
        {"SELECTARG1", D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float, float a, float) { return a; }},
        {"SELECTARG2", D3DTOP_SELECTARG2, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float, float, float b) { return b; }},
        {"MODULATE", D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float, float a, float b) { return a * b; }},
        {"MODULATE2X", D3DTOP_MODULATE2X, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float, float a, float b) { return 2 * a * b; }},
        {"MODULATE4X", D3DTOP_MODULATE4X, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float, float a, float b) { return 4 * a * b; }},
        {"ADD", D3DTOP_ADD, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float, float a, float b) { return a + b; }},
        {"ADDSIGNED", D3DTOP_ADDSIGNED, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float, float a, float b) { return a + b - 0.5f; }},
        {"ADDSIGNED2X", D3DTOP_ADDSIGNED2X, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float, float a, float b) { return 2 * (a + b - 0.5f); }},
        {"SUBTRACT", D3DTOP_SUBTRACT, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float, float a, float b) { return a - b; }},
        {"ADDSMOOTH", D3DTOP_ADDSMOOTH, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float, float a, float b) { return a + b - a * b; }},
        {"BLENDDIFFUSEALPHA", D3DTOP_BLENDDIFFUSEALPHA, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_TFACTOR,
         [&](float, float a, float b) { return a * D.a + b * (1 - D.a); }},
        {"BLENDTEXTUREALPHA", D3DTOP_BLENDTEXTUREALPHA, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         [&](float, float a, float b) { return a * T.a + b * (1 - T.a); }},
        {"BLENDFACTORALPHA", D3DTOP_BLENDFACTORALPHA, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         [&](float, float a, float b) { return a * F.a + b * (1 - F.a); }},
        {"BLENDTEXTUREALPHAPM", D3DTOP_BLENDTEXTUREALPHAPM, D3DTA_CURRENT, D3DTA_TFACTOR, D3DTA_DIFFUSE,
         [&](float, float a, float b) { return a + b * (1 - T.a); }},
        {"BLENDCURRENTALPHA", D3DTOP_BLENDCURRENTALPHA, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_TFACTOR,
         [&](float, float a, float b) { return a * D.a + b * (1 - D.a); }},
        {"MODULATEALPHA_ADDCOLOR", D3DTOP_MODULATEALPHA_ADDCOLOR, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         [&](float, float a, float b) { return a + T.a * b; }},
        {"MODULATECOLOR_ADDALPHA", D3DTOP_MODULATECOLOR_ADDALPHA, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         [&](float, float a, float b) { return a * b + T.a; }},
        {"MODULATEINVALPHA_ADDCOLOR", D3DTOP_MODULATEINVALPHA_ADDCOLOR, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         [&](float, float a, float b) { return (1 - T.a) * b + a; }},
        {"MODULATEINVCOLOR_ADDALPHA", D3DTOP_MODULATEINVCOLOR_ADDALPHA, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         [&](float, float a, float b) { return (1 - a) * b + T.a; }},
        {"MULTIPLYADD", D3DTOP_MULTIPLYADD, D3DTA_TFACTOR, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         [](float c, float a, float b) { return c + a * b; }},
        {"LERP", D3DTOP_LERP, D3DTA_TFACTOR, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         [](float c, float a, float b) { return c * a + (1 - c) * b; }},
    };
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_dev->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
    IDirect3DTexture9* tex = SolidTexture(D3DFMT_A8R8G8B8, Bgra(kTexel));
    m_dev->SetTexture(0, tex);
    // Maps an argument to the colour it reads for channel 0, 1 or 2 (r, g, b). Anything but
    // TEXTURE or TFACTOR, CURRENT included, maps to the diffuse colour, which holds because at
    // stage 0 CURRENT is the vertex diffuse.
    auto value = [&](DWORD arg, int ch) {
        const Rgba v = (arg == D3DTA_TEXTURE) ? T : (arg == D3DTA_TFACTOR) ? F : D;
        return ch == 0 ? v.r : ch == 1 ? v.g : v.b;
    };
    for (const OpCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All four states are written for every case, so an argument left over from the previous
        // case never reaches the next draw.
        m_dev->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        m_dev->SetTextureStageState(0, D3DTSS_COLORARG0, c.arg0);
        m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
        m_dev->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
        // Cleared to black so the pixel cannot still show the previous case's colour.
        m_dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        DrawQuad(kDiffuse);
        float ch[3];
        // Example, MODULATE red: T.r .753 times D.r .251 is .189, which Pack turns into 48, 0x30;
        // with green .094 (24) and blue .063 (16) the expectation is 0x301810.
        for (int i = 0; i < 3; ++i) ch[i] = c.colour(value(c.arg0, i), value(c.arg1, i), value(c.arg2, i));
        // SUBTRACT gives red .753 - .251 = .502 but negative green and blue, which Pack clamps to
        // 0, so the expectation is 0x800000.
        ExpectColour(Pixel(5, 5), Pack(ch[0], ch[1], ch[2]), 2);
    }
    tex->Release();
}

// The expected DOTPRODUCT3 result treats each channel as the signed value c - 0.5, sums the
// products over the two arguments' channels, scales by 4 and puts that one value in all three
// channels.
TEST_F(GfxTest, DotProduct3AndAlphaOperations) {
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    IDirect3DTexture9* tex = SolidTexture(D3DFMT_A8R8G8B8, Bgra(0xFFFF8080));   // normal (1, 0, 0) as colour
    m_dev->SetTexture(0, tex);
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3);
    m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    DrawQuad(0xFFC08080);   // light vector (0.5, 0, 0) in colour form
    // Red contributes (1 - .5)(.753 - .5) = .126; green and blue, at 128 / 255, differ from .5 by
    // .002 and add almost nothing. Times 4 that is about .506, which Pack turns into 129, so the
    // pixel should be 0x818181.
    const float d = 4 * ((1.0f - 0.5f) * (192 / 255.0f - 0.5f) + (128 / 255.0f - 0.5f) * (128 / 255.0f - 0.5f) * 2);
    ExpectColour(Pixel(3, 3), Pack(d, d, d), 2);

    // Alpha ops with a colour-write of the alpha into the blue channel through a second stage.
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    // Stage 0 alpha multiplies the texel alpha 1.0 (0xFF) by the vertex alpha 0x80 of the next
    // draw: .502.
    m_dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    m_dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // ALPHAREPLICATE copies CURRENT's alpha into every colour channel, so stage 0's alpha of .502
    // appears as the grey 0x808080 in RGB.
    m_dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE);
    m_dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    m_dev->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    DrawQuad(0x80FFFFFF);
    ExpectColour(Pixel(3, 3), Pack(128 / 255.0f, 128 / 255.0f, 128 / 255.0f), 2);
    tex->Release();
}

struct ArgCase { const char* what; DWORD arg; uint32_t expected; };

TEST_F(GfxTest, ArgumentsAndModifiersSelectTheirSources) {
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_dev->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
    // The per-stage constant read by D3DTA_CONSTANT; its RGB 0x0A141E is the expectation of that
    // case.
    m_dev->SetTextureStageState(0, D3DTSS_CONSTANT, 0xFF0A141E);
    IDirect3DTexture9* tex = SolidTexture(D3DFMT_A8R8G8B8, Bgra(kTexel));
    m_dev->SetTexture(0, tex);
    // Modifier examples on kTexel's RGB 0xC04020: COMPLEMENT is 0xFF minus each byte, 0x3FBFDF;
    // ALPHAREPLICATE copies alpha 0x40 into all three, 0x404040; both together complement that to
    // 0xBFBFBF.
    const ArgCase cases[] = {
        {"DIFFUSE", D3DTA_DIFFUSE, kDiffuse & 0xFFFFFF},
        {"CURRENT at stage 0 is the diffuse colour", D3DTA_CURRENT, kDiffuse & 0xFFFFFF},
        {"TEXTURE", D3DTA_TEXTURE, kTexel & 0xFFFFFF},
        {"TFACTOR", D3DTA_TFACTOR, kFactor & 0xFFFFFF},
        {"SPECULAR", D3DTA_SPECULAR, kSpecular & 0xFFFFFF},
        {"TEMP starts black", D3DTA_TEMP, 0x000000},
        {"CONSTANT", D3DTA_CONSTANT, 0x0A141E},
        {"COMPLEMENT", D3DTA_TEXTURE | D3DTA_COMPLEMENT, 0x3FBFDF},
        {"ALPHAREPLICATE", D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, 0x404040},
        {"COMPLEMENT of ALPHAREPLICATE", D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE | D3DTA_COMPLEMENT, 0xBFBFBF},
    };
    // SELECTARG1 passes argument 1 through unchanged, so each draw shows exactly what that
    // argument reads.
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    for (const ArgCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg);
        m_dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        // The second colour is the vertex specular, which the SPECULAR case reads back.
        DrawQuad(kDiffuse, kSpecular);
        ExpectColour(Pixel(5, 5), c.expected, 1);
    }

    // RESULTARG TEMP: stage 0 keeps the factor in TEMP, stage 1 modulates the texture with it.
    m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    // With the result going to TEMP, CURRENT after stage 0 is still the diffuse colour, so stage 1
    // multiplies the factor by the diffuse and the texture plays no part in the expectation.
    m_dev->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_TEMP);
    m_dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEMP);
    m_dev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    m_dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    m_dev->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    DrawQuad(kDiffuse);
    const Rgba F = Split(kFactor), D = Split(kDiffuse);
    // Red 32/255 times 64/255 gives 8, green 96/255 times 96/255 gives 36, blue 160/255 times
    // 128/255 gives 80: 0x082450.
    ExpectColour(Pixel(5, 5), Pack(F.r * D.r, F.g * D.g, F.b * D.b), 2);
    tex->Release();
}

// A stage whose colour reads its texture while none is set is not processed, nor is any stage after it: the
// colour of the stages before passes through. A stage that does not read its texture runs without one, and
// its alpha operation reading the texture reads opaque. Drawn over black with its own alpha, so alpha shows.
TEST_F(GfxTest, AStageReadingAMissingTextureEndsTheCascade) {
    // One stage's states: its alpha operation is SELECTARG1 of alphaArg1 unless the colour
    // operation is DISABLE, and textured binds the shared texel texture or leaves the stage
    // without one.
    struct Stage {
        DWORD colourOp, colourArg1, colourArg2;
        DWORD alphaArg1;   // of SELECTARG1
        bool textured;
    };
    // A disabled stage; the loop disables its alpha operation too.
    const Stage kOff = {D3DTOP_DISABLE, D3DTA_CURRENT, D3DTA_CURRENT, D3DTA_CURRENT, false};
    struct Case {
        const char* what;
        Stage stages[3];
        uint32_t expected;
        float alpha;
    };
    const Rgba T = Split(kTexel);
    const float vertexAlpha = Split(kDiffuse).a;
    // Each case's expected RGB is scaled by its alpha when checked, because the blending set below
    // draws colour times alpha over black.
    const Case cases[] = {
        {"an untextured MODULATE shows the vertex colour",
         {{D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_DIFFUSE, false}, kOff, kOff}, kDiffuse & 0xFFFFFF, vertexAlpha},
        {"an alpha operation reading the texture reads opaque",
         {{D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTA_TEXTURE, false}, kOff, kOff}, kFactor & 0xFFFFFF, 1.0f},
        {"an unused texture argument does not",
         {{D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTA_DIFFUSE, false}, kOff, kOff}, kFactor & 0xFFFFFF, vertexAlpha},
        {"stage 1 unset: stage 0's colour, stage 2 not run",
         {{D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_DIFFUSE, true},
          {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_CURRENT, false},
          {D3DTOP_ADD, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTA_CURRENT, false}}, kTexel & 0xFFFFFF, vertexAlpha},
        {"stage 1 set: the cascade goes on",
         {{D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_DIFFUSE, true},
          {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_CURRENT, true}, kOff}, Pack(T.r * T.r, T.g * T.g, T.b * T.b),
         vertexAlpha},
    };
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_dev->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
    // Source times its alpha plus destination times zero: the pixel is the stage output's colour
    // scaled by its alpha, whatever lies underneath.
    m_dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    IDirect3DTexture9* tex = SolidTexture(D3DFMT_A8R8G8B8, Bgra(kTexel));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three stages are written in each case, textures included, so a texture or operation
        // from the previous case cannot keep a stage running.
        for (DWORD s = 0; s < 3; ++s) {
            const Stage& g = c.stages[s];
            m_dev->SetTexture(s, g.textured ? tex : nullptr);
            m_dev->SetTextureStageState(s, D3DTSS_COLOROP, g.colourOp);
            m_dev->SetTextureStageState(s, D3DTSS_COLORARG1, g.colourArg1);
            m_dev->SetTextureStageState(s, D3DTSS_COLORARG2, g.colourArg2);
            m_dev->SetTextureStageState(s, D3DTSS_ALPHAOP, g.colourOp == D3DTOP_DISABLE ? D3DTOP_DISABLE : D3DTOP_SELECTARG1);
            m_dev->SetTextureStageState(s, D3DTSS_ALPHAARG1, g.alphaArg1);
        }
        m_dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        DrawQuad(kDiffuse);
        const Rgba e = Split(c.expected);
        // First case: diffuse red 64/255 times alpha 128/255 is .126, which Pack turns into 32,
        // 0x20.
        ExpectColour(Pixel(5, 5), Pack(e.r * c.alpha, e.g * c.alpha, e.b * c.alpha), 2);
    }
    m_dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Unbinds the texture from all three stages before it is released.
    for (DWORD s = 0; s < 3; ++s) m_dev->SetTexture(s, nullptr);
    tex->Release();
}

TEST_F(GfxTest, BumpEnvironmentMapPerturbsTheNextStage) {
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Stage 0: a constant offset (du, dv) = (0.5, 0) scaled by the matrix; stage 1: a texture whose left half is
    // red and right half green, so the offset moves a left-half pixel into the right half.
    IDirect3DTexture9* bump = nullptr;
    // A 4x4 V8U8 texture with two signed bytes per texel, which stage 0 reads as the (du, dv)
    // offset.
    ASSERT_EQ(m_dev->CreateTexture(4, 4, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &bump, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    bump->LockRect(0, &lr, nullptr, 0);
    // Every one of the 16 texels gets 64 in its first byte and 0 in its second, so the offset is
    // the same at every pixel.
    for (int i = 0; i < 16; ++i) { static_cast<int8_t*>(lr.pBits)[i * 2] = 64; static_cast<int8_t*>(lr.pBits)[i * 2 + 1] = 0; }
    bump->UnlockRect(0);
    IDirect3DTexture9* halves = nullptr;
    ASSERT_EQ(m_dev->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &halves, nullptr), D3D_OK);
    halves->LockRect(0, &lr, nullptr, 0);
    // Two A8R8G8B8 texels, red then green, copied as 8 bytes into the single row: u below .5
    // samples red, above .5 green.
    const uint32_t px[2] = {0xFFFF0000, 0xFF00FF00};
    std::memcpy(lr.pBits, px, 8);
    halves->UnlockRect(0);
    m_dev->SetTexture(0, bump);
    m_dev->SetTexture(1, halves);
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
    // Only BUMPENVMAT00 is set, carrying du into the u offset at scale 1.
    m_dev->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, Bits(1.0f));
    m_dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_dev->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    // Clamping keeps a shifted u above 1 on the green texel instead of wrapping back to red.
    m_dev->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    DrawQuad(0xFFFFFFFF);
    ExpectColour(Pixel(4, 4), 0x00FF00, 2);   // u 0.14 + 0.5 lands in the green half
    // A zero matrix removes the offset, so the same pixel samples the left, red texel again.
    m_dev->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, 0);
    DrawQuad(0xFFFFFFFF);
    ExpectColour(Pixel(4, 4), 0xFF0000, 2);
    bump->Release();
    halves->Release();
}

TEST_F(GfxTest, PremodulateAndBumpLuminanceScaleTheNextTexture) {
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    IDirect3DTexture9* tex = SolidTexture(D3DFMT_A8R8G8B8, Bgra(kTexel));
    // PREMODULATE: stage 0 passes its argument multiplied by the texture of stage 1.
    m_dev->SetTexture(1, tex);
    // Stage 0 has no texture here; PREMODULATE's multiply uses stage 1's texture, bound just
    // above.
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_PREMODULATE);
    m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    m_dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    m_dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    m_dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    m_dev->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    DrawQuad(kDiffuse);
    const Rgba D = Split(kDiffuse), T = Split(kTexel);
    // Expected per channel: diffuse times texel, e.g. red 64/255 times 192/255 = .189, which packs
    // to 48.
    ExpectColour(Pixel(5, 5), Pack(D.r * T.r, D.g * T.g, D.b * T.b), 2);

    // BUMPENVMAPLUMINANCE: no offset; a V8U8 bump texture has luminance 1, scaled by 0.5 plus offset 0.25.
    IDirect3DTexture9* bump = SolidTexture(D3DFMT_V8U8, {0, 0});
    m_dev->SetTexture(0, bump);
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAPLUMINANCE);
    m_dev->SetTextureStageState(0, D3DTSS_BUMPENVLSCALE, Bits(0.5f));
    m_dev->SetTextureStageState(0, D3DTSS_BUMPENVLOFFSET, Bits(0.25f));
    // Stage 1 now selects its texture, still tex from the PREMODULATE part, and reads coordinate
    // set 0 like the bump stage.
    m_dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_dev->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    DrawQuad(kDiffuse);
    // kTexel's 192, 64 and 32 times .75 are 144, 48 and 24 exactly: 0x903018.
    ExpectColour(Pixel(5, 5), Pack(T.r * 0.75f, T.g * 0.75f, T.b * 0.75f), 2);
    bump->Release();
    tex->Release();
}
