/*
 * Writes the demo's sample data under one folder, building each file in memory with the datagen
 * writers and saving it through plat::WriteFileReplacing. WriteSampleData is the entry point. It
 * chains the chat filter, the stage shaders, the console (font and text shader), the portal scene,
 * the effects and the UI projects with &&, so one failure stops every later part. Only the font
 * drawing reports a reason, through the optional error string. The anonymous helpers make
 * procedural textures (a checker and a sheet of soft discs), effect elements and shader texts,
 * which the writer functions combine into files.
 */
#include "tools/datagen/SampleData.h"
#include "platform/core/Files.h"
#include "platform/text/Gdi.h"
#include "tools/datagen/ChatFileWriters.h"
#include "tools/datagen/DefinitionListWriters.h"
#include "tools/datagen/FontWriter.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/PortalSceneWriter.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/StageShaderWriter.h"
#include "tools/datagen/UIProjectWriters.h"
#include "tools/datagen/UserShaderWriter.h"
#include "tools/datagen/VFXFileWriter.h"

namespace datagen {

namespace {

// Height in pixels of each character cell of the sample font. The page size below is passed as
// both the page's width and height, so the font is drawn on one 256 x 256 page.
constexpr int32_t kFontCellHeight = 14;
constexpr uint16_t kFontPageSize = 256;
// The emitters' puffs: how long one lives (give or take half the range), the acceleration along y that slows
// their rise, how many a burst gives, how often and over how wide a square; the potion's bursts go on this long.
constexpr float kPuffLife = 1.5f, kPuffLifeRange = 0.5f, kPuffRise = -40.0f;
constexpr int32_t kPuffsPerBurst = 6;
constexpr float kPuffInterval = 0.25f, kPuffSquare = 10.0f, kPuffsFor = 1.0f;

// The font is written first, so a face that cannot be drawn stops the text shader from being
// written and leaves its reason in *error. The shader blends text by alpha and turns off the depth
// test, depth writes and culling.
bool WriteSampleConsole(const std::string& folder, std::string* error) {
    const std::string shader =
        UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").ZEnable(false).ZWriteEnable(false).Cull("NONE").Text();
    return WriteSampleFont(folder, error) &&
           plat::WriteFileReplacing((folder + "/Shaders/text.ush").c_str(), shader.data(), shader.size());
}

// A 32-bit top-down TGA of 8 x 8 texels in a checker of two colours.
std::vector<uint8_t> CheckerTga(uint32_t a, uint32_t b) {
    std::vector<uint8_t> pixels;
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            // Texels where x + y is odd take a and the rest take b, so (0,0) takes b and its four
            // neighbours take a.
            const uint32_t c = (x + y) % 2 ? a : b;
            // Bytes go lowest first, so a value written as 0xAARRGGBB lands as blue, green, red,
            // alpha, the order of a 32-bit TGA texel.
            pixels.insert(pixels.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16),
                                         static_cast<uint8_t>(c >> 24)});
        }
    // kTgaTopDown makes row 0 the top row, and the 8 beside it is the descriptor's count of alpha
    // bits.
    return TgaBytes(TgaFile(8, 8, 32, kTgaTopDown | 8, pixels));
}

bool WriteSamplePortalScene(const std::string& folder) {
    const PortalSample sample = MakePortalSample();
    // The folders are created first and their results are ignored, so an existing folder is no
    // failure here; the scene's files then go into them.
    for (const char* sub : {"/Scenes", "/Textures", "/Shaders"}) plat::CreateDirectoryA((folder + sub).c_str(), nullptr);
    // The lightmap shader draws without blending.
    const std::string lightmapShader = UserShaderWriter().NoBlend().Text();
    // Each write runs only if the one before succeeded. The first failure returns false and leaves
    // the rest unwritten.
    return plat::WriteFileReplacing((folder + "/Scenes/rooms.zsc").c_str(), sample.scene) &&
           plat::WriteFileReplacing((folder + "/Scenes/rooms.LMP").c_str(), sample.lightmaps) &&
           plat::WriteFileReplacing((folder + "/Textures/stone.tga").c_str(), CheckerTga(0xFF808080u, 0xFF606060u)) &&
           plat::WriteFileReplacing((folder + "/Textures/wood.tga").c_str(), CheckerTga(0xFF8B5A2Bu, 0xFF6B4A1Bu)) &&
           plat::WriteFileReplacing((folder + "/Shaders/lmap.ush").c_str(), lightmapShader.data(), lightmapShader.size());
}

// A 256 x 256 sheet of 16 frames of 64 pixels, each a soft disc of its own shade.
std::vector<uint8_t> SampleSheet(uint8_t red, uint8_t green, uint8_t blue) {
    std::vector<uint8_t> pixels;
    pixels.reserve(256 * 256 * 4);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Each 64 x 64 tile is one frame, numbered row by row. For example, texel (130, 70)
            // lies in tile column 2, row 1, so it is frame 6, at dx = 2 - 32 = -30 and dy = 6 - 32
            // = -26 from the tile's centre.
            const int dx = x % 64 - 32, dy = y % 64 - 32, frame = y / 64 * 4 + x / 64;
            // Alpha falls from 255 at the centre to 0 at radius 32 (d2 = 1024) and stays 0 in the
            // corners. At 16 pixels out, d2 = 256 and alpha = 255 - 63 = 192.
            const int d2 = dx * dx + dy * dy, alpha = d2 >= 1024 ? 0 : 255 - d2 * 255 / 1024;
            // Later frames are brighter. Frame 0 scales the colour by 128/255 and frame 15 by
            // 248/255, so a red of 255 becomes 128 and 248.
            const int shade = 128 + frame * 8;
            pixels.insert(pixels.end(), {static_cast<uint8_t>(blue * shade / 255), static_cast<uint8_t>(green * shade / 255),
                                         static_cast<uint8_t>(red * shade / 255), static_cast<uint8_t>(alpha)});
        }
    }
    return TgaBytes(TgaFile(256, 256, 32, kTgaTopDown | 8, pixels));
}

// The frame size and count fit the 16 tiles of 64 pixels that SampleSheet draws.
VfxElement SampleSheetElement(uint32_t kind, const char* texture) {
    VfxElement e;
    e.kind = kind;
    e.texture = texture;
    e.frameSize = 64;
    e.frameCount = 16;
    return e;
}

// Every sample effect uses the same radius of 200; the flags and duration come from the caller.
std::vector<uint8_t> SampleEffect(std::vector<VfxElement> elements, float duration, uint32_t flags) {
    VfxFile file;
    file.flags = flags;
    file.duration = duration;
    file.radius = 200.0f;
    file.elements = std::move(elements);
    return WriteVfxFile(file);
}

// The effect list and one effect of each sort: a sprite, emitters in burst and in delay mode, a ribbon, a
// tinted model and a facing sprite, with their sheets and model, the two effect shaders and the puffs' blend.
bool WriteSampleEffects(const std::string& folder) {
    VfxElement sprite = SampleSheetElement(3, "spark.tga");
    sprite.frameRate = 8.0f;
    sprite.size = 20.0f;
    sprite.keys = {VfxSpriteKey(0, 0, 20, 1, 1, 1, 1), VfxSpriteKey(1, 0, 40, 0, 1, 0.5f, 0)};

    // Builds the 24-word emitter block used by both puff emitters. Floats are stored as their bit
    // patterns through VfxFloatWord, and words left unset stay zero. Word 6 is 0 when the flags
    // hold 8 and 1 otherwise.
    auto emitterBlock = [](uint32_t flags, float interval) {
        std::array<uint32_t, 24> w{};
        w[0] = 60;                                             // particles
        w[1] = w[2] = VfxFloatWord(0.6f);                      // spread
        w[3] = VfxFloatWord(80.0f);                            // speed
        w[5] = VfxFloatWord(interval);
        w[6] = VfxFloatWord(flags & 8 ? 0.0f : 1.0f);
        w[7] = VfxFloatWord(kPuffLife);
        w[8] = VfxFloatWord(kPuffLifeRange);
        w[9] = VfxFloatWord(6.0f);
        w[10] = VfxFloatWord(2.0f);
        w[11] = VfxFloatWord(0.1f);
        w[14] = 1;
        w[15] = w[22] = 16;
        w[16] = flags;
        w[18] = VfxFloatWord(kPuffRise);
        w[20] = kPuffsPerBurst;
        w[21] = VfxFloatWord(kPuffSquare);
        w[23] = 1;
        return w;
    };
    // Puffs blended by their sheet's alpha over what lies behind, without hiding each other. The potion's burst
    // stops a second in; the effect lasts until its last puff is gone.
    VfxElement burst = SampleSheetElement(4, "smoke.tga");
    // The burst emits every kPuffInterval seconds. Its keys at 0 and kPuffsFor seconds carry 1 and
    // then 0, each repeating the rise, count, interval and square.
    burst.emitter = emitterBlock(1 | 4 | 8, kPuffInterval);
    burst.shader = "Particle.ush";
    burst.keys = {VfxEmitterKey(0.0f, 1, 0.0f, kPuffRise, 0.0f, kPuffsPerBurst, kPuffInterval, kPuffSquare),
                  VfxEmitterKey(kPuffsFor, 0, 0.0f, kPuffRise, 0.0f, kPuffsPerBurst, kPuffInterval, kPuffSquare)};
    VfxElement delay = SampleSheetElement(4, "smoke.tga");
    // The looping smoke gets the same block without flag 8 and with a zero interval.
    delay.emitter = emitterBlock(1 | 4, 0.0f);
    delay.shader = "Particle.ush";

    VfxElement ribbon;
    ribbon.kind = 5;
    ribbon.texture = "trail.tga";
    ribbon.segments = 24;
    ribbon.halfWidth = 6.0f;
    ribbon.keys = {VfxColourKey(0, 0, 1, 1, 0.8f, 0.2f)};

    VfxElement model;
    model.kind = 1;
    model.model = "halo.zms";
    model.keys = {VfxColourKey(0, 0, 1, 0.2f, 0.6f, 1), VfxColourKey(2, 0, 0, 0.2f, 0.6f, 1)};

    VfxElement facing = SampleSheetElement(6, "spark.tga");
    facing.size = 30.0f;
    facing.startFrame = 5;
    facing.threshold = 0.2f;

    ModelFileDesc halo = MakeLimbModel();
    // The halo reuses the limb model but drops the stage shader, textures and user shader from
    // every skin of its first material set, which leaves the colour keys to tint it.
    for (auto& skin : halo.materials[0]) {
        skin.stageShader = 0;
        skin.textures.clear();
        skin.userShader = "";
    }
    const std::string list = IdNameListText({{0, "sprite.vfx"}, {1, "burst.vfx"}, {2, "smoke.vfx"}, {3, "trail.vfx"},
                                             {4, "halo.vfx"}, {5, "glint.vfx"}});
    // TFactor modulates the texture by the texture factor, and TFactorZ does the same without
    // depth writes. Particle only blends by alpha, without depth writes.
    const std::string tfactor = UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA")
        .Stage("colourop", 0, "MODULATE").Stage("colourarg1", 0, "TEXTURE").Stage("colourarg2", 0, "TFACTOR").Text();
    const std::string particle = UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").ZWriteEnable(false).Text();
    const std::string tfactorZ = UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").ZWriteEnable(false)
        .Stage("colourop", 0, "MODULATE").Stage("colourarg1", 0, "TEXTURE").Stage("colourarg2", 0, "TFACTOR").Text();
    const auto file = [&folder](const char* name, const std::vector<uint8_t>& bytes) {
        return plat::WriteFileReplacing((folder + "/" + name).c_str(), bytes);
    };
    // The list and shaders go first, then the sheets, the halo model and the six effects. The
    // burst lasts 1 + 1.5 + 0.25 = 2.75 seconds, so a puff emitted at the last moment with the
    // longest life still ends inside the effect.
    return plat::WriteFileReplacing((folder + "/VFXList.txt").c_str(), list.data(), list.size()) &&
           plat::WriteFileReplacing((folder + "/Shaders/TFactor.ush").c_str(), tfactor.data(), tfactor.size()) &&
           plat::WriteFileReplacing((folder + "/Shaders/TFactorZ.ush").c_str(), tfactorZ.data(), tfactorZ.size()) &&
           plat::WriteFileReplacing((folder + "/Shaders/Particle.ush").c_str(), particle.data(), particle.size()) &&
           file("spark.tga", SampleSheet(255, 220, 120)) && file("smoke.tga", SampleSheet(160, 160, 170)) &&
           file("trail.tga", SampleSheet(255, 255, 255)) && file("halo.zms", WriteModelFile(halo)) &&
           file("sprite.vfx", SampleEffect({sprite}, 1.0f, 0)) && file("burst.vfx", SampleEffect({burst}, kPuffsFor + kPuffLife + kPuffLifeRange / 2, 0)) &&
           file("smoke.vfx", SampleEffect({delay}, 3.0f, 1)) && file("trail.vfx", SampleEffect({ribbon}, 2.0f, 1)) &&
           file("halo.vfx", SampleEffect({model}, 2.0f, 0)) && file("glint.vfx", SampleEffect({facing}, 1.0f, 1));
}

} // namespace

// Draws the face in bold into 14-pixel cells on a 256 x 256 page. An empty page means the face
// could not be drawn; the reason is stored only when the caller passes a pointer.
bool WriteSampleFont(const std::string& folder, std::string* error) {
    const DrawnFont drawn = DrawCodePageFont("DejaVu Sans", plat::FW_BOLD, kFontCellHeight, kFontPageSize, kFontPageSize);
    if (drawn.page.empty()) {
        if (error) *error = "the sample font: " + drawn.error;
        return false;
    }
    // The font description and its page are written only after drawing succeeds, with the page as
    // the TGA named beside it.
    return plat::WriteFileReplacing((folder + "/iarial.fnt").c_str(), FntBytes(drawn.font)) &&
           plat::WriteFileReplacing((folder + "/iarial.tga").c_str(), drawn.page);
}

bool WriteSampleUIProjects(const std::string& folder) {
    // One font list, naming DejaVu Sans as font 0, serves every project.
    const std::string fonts = FontListText({{0, "DejaVu Sans"}});
    // An empty texture list, written unchanged under each project's name.
    const std::string noTextures = TextureListText({});
    if (!plat::WriteFileReplacing((folder + "/FontList.dat").c_str(), fonts.data(), fonts.size())) return false;
    // The two widths and two kinds give four projects. For example, width 800 and kind menu give
    // uimenu800.prj and uimenutex_EN800.dat. Any failed write returns false at once.
    for (int32_t width : {800, 1024}) {
        const std::string w = std::to_string(width);
        for (const char* kind : {"menu", "game"}) {
            const std::string k = kind;
            const std::vector<uint8_t> project = k == "menu" ? MenuUIProject(width) : GameUIProject(width);
            if (!plat::WriteFileReplacing((folder + "/ui" + k + w + ".prj").c_str(), project) ||
                !plat::WriteFileReplacing((folder + "/ui" + k + "tex_EN" + w + ".dat").c_str(), noTextures.data(),
                                          noTextures.size()))
                return false;
        }
    }
    return true;
}

// The chat filter's words; the player's own words file is the client's to write.
static bool WriteSampleChatFilter(const std::string& folder) {
    // Both files go through WordFileBytes; ignore.dat holds the exception words.
    return plat::WriteFileReplacing((folder + "/filters.dat").c_str(), WordFileBytes(SampleFilterWords())) &&
           plat::WriteFileReplacing((folder + "/ignore.dat").c_str(), WordFileBytes(SampleExceptionWords()));
}

// The parts run in this order and stop at the first failure, leaving later parts unwritten; only
// the console step fills *error. The portal scene creates the Scenes, Textures and Shaders folders
// that the effects later write into.
bool WriteSampleData(const std::string& folder, std::string* error) {
    return WriteSampleChatFilter(folder) && WriteSampleStageShaders(folder) && WriteSampleConsole(folder, error) && WriteSamplePortalScene(folder) &&
           WriteSampleEffects(folder) && WriteSampleUIProjects(folder);
}

} // namespace datagen
