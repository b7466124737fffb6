/*
 * Checks how animated texture scripts load and how material texture slots hold textures, by
 * counting the textures the manager still holds after each step. An animation script names frames
 * and their times, and a detail script names one image whose mip levels fade to white. On failure
 * a load must release every texture it took. At run time a frame steps once its time has passed. A
 * copy shares its frames by reference count. A slot holds either one texture or one animation, and
 * the set's flag tracks whether any slot animates.
 */
#include "renderer/AnimatedTexture.h"
#include "renderer/TextureShaderRef.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/TexScriptWriter.h"
#include <cstdlib>

using namespace plat;
using datagen::AnimationTexText;
using datagen::DetailTexText;

namespace {

// A seed whose first rand() picks the wanted frame of count.
unsigned SeedFor(int frame, int count) {
    // Tries seeds from 1 upward until the first rand() after seeding, modulo count, equals frame.
    // For frame 1 of 2, that is the first seed whose first rand() is odd. The loop has no upper
    // bound.
    for (unsigned seed = 1;; ++seed) {
        std::srand(seed);
        if (std::rand() % count == frame) return seed;
    }
}

} // namespace

class MaterialTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        Start();
        // The 8 x 8 detail image can hold only three mip levels. The 24 x 4 strip is the image
        // that a detail script refuses.
        m_data.Write("a.tga", Tga(4, 4));
        m_data.Write("b.tga", Tga(2, 2));
        m_data.Write("detail.tga", Tga(8, 8));
        m_data.Write("strip.tga", Tga(24, 4));
    }

    // Loads a script as SetMaterialTexture does: the bytes and the path the locator found.
    HRESULT LoadScript(CZPH_AnimatedTexture& animated, const std::string& text) {
        m_data.Write("case.tex", text);
        return animated.Load(m_renderer.get(), m_data.Win("case.tex").c_str(), reinterpret_cast<const uint8_t*>(text.data()),
                             text.size());
    }

    // The manager's hash always holds the white texture, so 1 is subtracted to count only what a
    // test loaded.
    int32_t Held() { return Manager().HashedCount() - 1; }   // textures besides the white one
};

struct ScriptCase {
    const char* what;
    std::string text;
    bool loads;
    int32_t frames;
};

TEST_F(MaterialTest, ScriptsLoadOrFailGivingBackWhatTheyTook) {
    // A script needs the keyword and a second word, in any letter case, then name and time pairs.
    // A word where a frame time should be fails, but a word where a detail level count should be
    // still loads. Each case expects frames textures to be held after the load and none after
    // Release, so a refused script must give back what it took.
    const ScriptCase cases[] = {
        {"animation of two frames", AnimationTexText({{"a.tga", "0.5"}, {"b.tga", "1.0"}}), true, 2},
        {"keywords in any letter case", "ZPH_Texture Animation a.tga 1", true, 1},
        {"odd token count", "zph_texture animation a.tga 0.5 b.tga", false, 0},
        {"no frames", "zph_texture animation", false, 0},
        {"a word as second time", AnimationTexText({{"a.tga", "0.5"}, {"b.tga", "long"}}), false, 0},
        {"a frame that cannot be loaded", AnimationTexText({{"a.tga", "0.5"}, {"none.tga", "1"}}), false, 0},
        {"another first word", "zph_textures animation a.tga 1", false, 0},
        {"another second word", "zph_texture sprite a.tga 1", false, 0},
        {"only the keyword", "zph_texture", false, 0},
        {"empty", "", false, 0},
        {"detail with a level count", DetailTexText("detail.tga", 2), true, 1},
        {"detail without a level count", DetailTexText("detail.tga", std::nullopt), true, 1},
        {"detail with a word as level count", "zph_texture detail detail.tga many", true, 1},
        {"detail without a texture", "zph_texture detail", false, 0},
        {"detail of a missing texture", DetailTexText("none.tga", 3), false, 0},
        {"detail of a cube cannot fade", DetailTexText("strip.tga", 2), false, 0},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_AnimatedTexture animated;
        // Success returns 0 and every refusal returns E_FAIL.
        EXPECT_EQ(LoadScript(animated, c.text), c.loads ? 0 : E_FAIL);
        EXPECT_EQ(animated.FrameCount(), c.frames);
        EXPECT_EQ(Held(), c.frames);
        animated.Release();
        EXPECT_EQ(Held(), 0);
    }
}

TEST_F(MaterialTest, DetailLevelsFadeToWhite) {
    CZPH_AnimatedTexture animated;
    ASSERT_EQ(LoadScript(animated, DetailTexText("detail.tga", std::nullopt)), 0);
    // A detail texture has a single frame, so any time returns it.
    CZPH_Texture* t = animated.GetFrame(5);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->mipLevels, 3);   // 3000 asked, capped by the 8 x 8 image
    // Level 0 keeps the image's own texels unchanged.
    EXPECT_EQ(Texel(t->Texture2D(), 0, 3, 5), TexelOf(3, 5));
    const uint32_t half = Texel(t->Texture2D(), 1, 1, 1);   // half way to white
    // Each of the blue, green and red bytes must be within 2 of 128. Alpha is not checked.
    for (int shift : {0, 8, 16}) EXPECT_NEAR(static_cast<int>((half >> shift) & 0xFF), 128, 2) << shift;
    EXPECT_EQ(Texel(t->Texture2D(), 2, 0, 0), 0xFFFFFFFFu);
}

TEST_F(MaterialTest, FramesStepOnceTheirTimeHasPassed) {
    // The load picks its start frame with rand(), so this seed makes it start on B (index 1).
    std::srand(SeedFor(1, 2));   // start on B, so the first call steps to A
    CZPH_AnimatedTexture animated;
    ASSERT_EQ(LoadScript(animated, AnimationTexText({{"a.tga", "0.5"}, {"b.tga", "1.0"}})), 0);
    CZPH_Texture* a = animated.Frame(0);
    CZPH_Texture* b = animated.Frame(1);
    ASSERT_EQ(animated.CurrentFrame(), 1);
    // A frame steps when the time since the last switch reaches the current frame's time. Here B's
    // 1.0 has passed since the last switch, so it steps to A, and LastSwitch becomes 10.
    ASSERT_EQ(animated.GetFrame(10.0f), a);
    ASSERT_FLOAT_EQ(animated.LastSwitch(), 10.0f);
    // A lasts 0.5 and B lasts 1.0. So 10.4 is still A, 10.5 switches to B, 11.4 is 0.9 later and
    // still B, and 11.5 switches to A.
    const std::pair<float, CZPH_Texture*> sequence[] = {{10.4f, a}, {10.5f, b}, {11.4f, b}, {11.5f, a}};
    for (const auto& [time, frame] : sequence) {
        SCOPED_TRACE(time);
        EXPECT_EQ(animated.GetFrame(time), frame);
    }
    EXPECT_FLOAT_EQ(animated.LastSwitch(), 11.5f);
    EXPECT_EQ(animated.GetFrame(100.0f), b);   // one step per call, however long it has been
    // A time earlier than the last switch does not step. It only restarts the current frame's
    // clock at that time.
    EXPECT_EQ(animated.GetFrame(20.0f), b);    // the clock went back: B starts again at 20
    EXPECT_FLOAT_EQ(animated.LastSwitch(), 20.0f);
    EXPECT_EQ(animated.GetFrame(3.0f), b);
    EXPECT_FLOAT_EQ(animated.LastSwitch(), 3.0f);
    EXPECT_EQ(animated.GetFrame(3.9f), b);
    // From the restart at 3, B's 1.0 is reached at 4.0, not at 3.9.
    EXPECT_EQ(animated.GetFrame(4.0f), a);
}

TEST_F(MaterialTest, ACopySharesTheFramesWithAReferenceEach) {
    CZPH_AnimatedTexture animated;
    ASSERT_EQ(LoadScript(animated, AnimationTexText({{"a.tga", "0.5"}, {"b.tga", "1.0"}})), 0);
    animated.GetFrame(50.0f);
    CZPH_AnimatedTexture copy;
    // The copy takes the name, current frame and frame times but starts with LastSwitch 0. It adds
    // one reference to each frame, so releasing the original leaves both textures held.
    copy.CopyFrom(animated);
    EXPECT_STREQ(copy.Name(), animated.Name());
    EXPECT_EQ(copy.CurrentFrame(), animated.CurrentFrame());
    EXPECT_FLOAT_EQ(copy.LastSwitch(), 0);
    EXPECT_FLOAT_EQ(copy.FrameTime(1), 1.0f);
    EXPECT_EQ(copy.Frame(0)->refCount, 2);
    animated.Release();
    EXPECT_EQ(copy.Frame(0)->refCount, 1);
    EXPECT_EQ(Held(), 2);
    copy.Release();
    EXPECT_EQ(Held(), 0);
}

TEST_F(MaterialTest, SlotsHoldOneTextureOrOneAnimation) {
    m_data.Write("water.tex", AnimationTexText({{"a.tga", "0.5"}, {"b.tga", "1.0"}}));
    m_data.Write("broken.tex", "zph_texture animation a.tga");
    m_data.Write("anim.dat", AnimationTexText({{"b.tga", "2"}}));
    m_data.Write("tiny.dat", "zph");
    MaterialTextures set;
    ASSERT_EQ(SetMaterialTexture(m_renderer.get(), &set, "plain.tga", 0, 1, 0), E_FAIL);
    EXPECT_TRUE(Logged("ERROR::Failed to load file plain.tga!\n"));
    m_data.Write("plain.tga", Tga(2, 2));
    // The manager keys textures by the lower-case file name without its directory, so this is
    // found as plain.tga.
    ASSERT_EQ(SetMaterialTexture(m_renderer.get(), &set, "Maps\\Plain.tga", 0, 1, 0), 0);
    EXPECT_EQ(set.textures[0], Manager().Find("plain.tga"));
    EXPECT_EQ(set.animatedFlag, 0);

    // A script in the same slot releases the TGA.
    ASSERT_EQ(SetMaterialTexture(m_renderer.get(), &set, "water.TEX", 0, 1, 0), 0);
    // Setting a script in slot 0 releases the TGA that slot held, and the manager drops it.
    EXPECT_EQ(Manager().Find("plain.tga"), nullptr);
    ASSERT_NE(set.animated[0], nullptr);
    // The slot's texture is the animation's first frame, and the animation is named by the located
    // path, not the name asked for.
    EXPECT_EQ(set.textures[0], set.animated[0]->Frame(0));
    EXPECT_STREQ(set.animated[0]->Name(), m_data.Win("water.TEX").c_str());
    EXPECT_EQ(set.animatedFlag, 1);

    // Any name whose content is a script loads as one, after the texture manager has failed on it.
    ASSERT_EQ(SetMaterialTexture(m_renderer.get(), &set, "anim.dat", 1, 1, 0), 0);
    // The manager is tried first and logs its failure. Only then are the file's bytes read as a
    // script.
    EXPECT_TRUE(Logged("ERROR:: Failed to load texture 'anim.dat' \n"));
    ASSERT_NE(set.animated[1], nullptr);
    EXPECT_EQ(set.animated[1]->FrameCount(), 1);

    // A script that fails empties its slot; the other slot still animates.
    EXPECT_EQ(SetMaterialTexture(m_renderer.get(), &set, "broken.tex", 1, 1, 0), E_FAIL);
    EXPECT_TRUE(Logged("ERROR::Failed to parse animated texture file " + m_data.Win("broken.tex") + "!\n"));
    EXPECT_EQ(set.animated[1], nullptr);
    EXPECT_EQ(set.textures[1], nullptr);
    // The flag stays 1 because slot 0 still animates. It clears when slot 0 fails too.
    EXPECT_EQ(set.animatedFlag, 1);
    EXPECT_EQ(SetMaterialTexture(m_renderer.get(), &set, "broken.tex", 0, 1, 0), E_FAIL);
    EXPECT_EQ(set.animatedFlag, 0);

    // Shorter than the keyword: no script, and no line of its own.
    const size_t before = Log().size();
    // A file shorter than the keyword is not taken for a script, so no parse line is logged.
    EXPECT_EQ(SetMaterialTexture(m_renderer.get(), &set, "tiny.dat", 2, 1, 0), E_FAIL);
    EXPECT_EQ(Log().find("Failed to parse", before), std::string::npos);
    EXPECT_EQ(set.textures[2], nullptr);

    // Slots run 0..7, so 8 and -1 are refused before anything is loaded.
    EXPECT_EQ(SetMaterialTexture(m_renderer.get(), &set, "a.tga", 8, 1, 0), E_FAIL);
    EXPECT_EQ(SetMaterialTexture(m_renderer.get(), &set, "a.tga", -1, 1, 0), E_FAIL);
    EXPECT_EQ(Held(), 0);

    ASSERT_EQ(SetMaterialTexture(m_renderer.get(), &set, "a.tga", 7, 1, 0), 0);
    ASSERT_EQ(SetMaterialTexture(m_renderer.get(), &set, "water.tex", 3, 1, 0), 0);
    // With count raised to 8, the clear must release slot 3's animation and slot 7's texture, and
    // reset count and the flag to 0.
    set.count = 8;
    ClearMaterialTextures(m_renderer.get(), &set);
    EXPECT_EQ(Held(), 0);
    EXPECT_EQ(set.count, 0);
    EXPECT_EQ(set.animatedFlag, 0);
    for (int i = 0; i < MaterialTextures::kSlots; ++i) {
        EXPECT_EQ(set.textures[i], nullptr);
        EXPECT_EQ(set.animated[i], nullptr);
    }
}

// Release drops both the texture and the shader reference and nulls both pointers. The shader held
// by a second holder stays listed. A second Release finds nulls and does nothing.
TEST_F(MaterialTest, ATextureShaderRefGivesBothBackOnce) {
    m_data.Write("text.ush", "blend SRCALPHA INVSRCALPHA");
    CZPH_TextureShaderRef ref{m_renderer.get(), Manager().GetTexture("a.tga", kTexture2D | kTextureManaged, 1, 0, 0),
                              m_renderer->UserShaders().Get("text.ush")};
    ASSERT_NE(ref.texture, nullptr);
    ASSERT_NE(ref.shader, nullptr);
    ref.shader->refCount = 2;   // a second holder
    ref.Release();
    EXPECT_EQ(ref.texture, nullptr);
    EXPECT_EQ(ref.shader, nullptr);
    EXPECT_EQ(Held(), 0);
    EXPECT_EQ(m_renderer->UserShaders().Count(), 1);
    ref.Release();
    EXPECT_EQ(m_renderer->UserShaders().Count(), 1);
    EXPECT_FALSE(Logged("unreference"));
}

TEST_F(MaterialTest, EveryCutOfAScriptStaysInsideItsBytesAndKeepsNothingWhenRefused) {
    for (const std::string& full : {AnimationTexText({{"a.tga", "0.5"}, {"b.tga", "1.0"}}), DetailTexText("detail.tga", 2)}) {
        for (size_t n = 0; n <= full.size(); ++n) {
            SCOPED_TRACE(full.substr(0, n));
            // The copy holds exactly n bytes with no terminator, so the parser must stop at the
            // given size.
            const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
            CZPH_AnimatedTexture animated;
            const HRESULT hr = animated.Load(m_renderer.get(), "cut.tex", cut.data(), cut.size());
            // A cut that loads holds exactly its frames. A refused cut holds nothing.
            EXPECT_EQ(Held(), hr == 0 ? animated.FrameCount() : 0);
            if (n == full.size()) {
                EXPECT_EQ(hr, 0);
            }
        }
        EXPECT_EQ(Held(), 0);
    }
}
