/*
 * Tests how .ush text becomes CZPH_UserShader fields, and how refused words and missing files fail
 * and what they log. It also covers the default shader and how CZPH_UserShaderCache shares shaders
 * by path and frees them by count. The fixture writes text into a temp folder its locator
 * searches, and routes the renderer log into LogLines so a case can compare the exact log. The
 * last test serves every prefix of a full file from memory through the cache.
 */
#include "Engine/core/FileLocator.h"
#include "renderer/Renderer.h"
#include "renderer/UserShaderCache.h"
#include "tests/renderer/MemoryFileLocator.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/UserShaderWriter.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>

using datagen::UserShaderWriter;
using plat::E_FAIL;

namespace {

// Collects everything the renderer log writes, so a test can compare the whole text and clear it
// between checks.
class LogLines final : public CZPH_LogSink {
public:
    void Write(const char* text) override { lines += text; }
    std::string lines;
};

class UserShaderTest : public ::testing::Test {
protected:
    // The sink is set per test and removed in TearDown, so the global log never keeps a pointer to
    // a destroyed fixture's member.
    void SetUp() override {
        m_locator.AddSearchDir(m_data.Path().c_str());
        g_RendererLog.SetSink(&m_log);
    }
    void TearDown() override { g_RendererLog.SetSink(nullptr); }

    // Each call overwrites case.ush and replaces m_shader, destroying the previous shader. A
    // non-zero Load gives nullptr, and the fixture keeps ownership either way.
    CZPH_UserShader* Parse(const std::string& text) {
        m_data.Write("case.ush", text);
        m_shader = std::make_unique<CZPH_UserShader>();
        return m_shader->Load(&m_locator, "case.ush") == 0 ? m_shader.get() : nullptr;
    }

    TempFolder m_data;
    CZPH_FileLocator m_locator;
    LogLines m_log;
    std::unique_ptr<CZPH_UserShader> m_shader;
};

// One parse case: its name, the file text, and the checks run on the parsed shader.
struct FieldCase {
    const char* what;
    std::string text;
    std::function<void(const CZPH_UserShader&)> check;
};

// Twelve distinct values, the last not a whole number, so a misplaced or truncated parameter
// shows.
const float kDeform[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12.5f};

} // namespace

// Table lookups ignore letter case. A word outside a table, even one close to the names it holds,
// gives kLookupNotFound. Compare functions and texture arguments count from 0 ("false",
// "diffuse"), while disable and zero give 1.
TEST(UserShaderLookups, TablesAnswerWithoutCaseAndRefuseOtherWords) {
    EXPECT_EQ(LookupTextureOp("disable"), 1);
    EXPECT_EQ(LookupTextureOp("DotProduct3"), 24);
    EXPECT_EQ(LookupTextureOp("MULTIPLYADD"), kLookupNotFound);
    EXPECT_EQ(LookupTextureOp("LERP"), kLookupNotFound);
    EXPECT_EQ(LookupBlendFactor("zero"), 1);
    EXPECT_EQ(LookupBlendFactor("BOTHINVSRCALPHA"), 13);
    EXPECT_EQ(LookupBlendFactor("BLENDFACTOR"), kLookupNotFound);
    EXPECT_EQ(LookupCompareFunc("false"), 0);
    EXPECT_EQ(LookupCompareFunc("Always"), 8);
    EXPECT_EQ(LookupCompareFunc("TRUE"), kLookupNotFound);
    EXPECT_EQ(LookupTextureArg("diffuse"), 0);
    EXPECT_EQ(LookupTextureArg("SELECTMASK"), 15);
    EXPECT_EQ(LookupTextureArg("TFACTOR"), 3);
    EXPECT_EQ(LookupTextureArg("ALPHAREPLICATE"), kLookupNotFound);
}

// Each case parses its own file and checks only the fields it sets. zbias 40 storing 16 while 3
// stores 3 shows the bias being limited.
TEST_F(UserShaderTest, EachKeywordSetsItsFields) {
    std::array<float, 12> deform;
    std::copy(std::begin(kDeform), std::end(kDeform), deform.begin());
    const FieldCase cases[] = {
        {"empty file keeps the defaults", " ", [](const CZPH_UserShader& s) {
             // A file of one space parses and keeps the constructor values, zBias -1 among them;
             // stages[4] is in range.
             EXPECT_EQ(s.zEnable, 1); EXPECT_EQ(s.zWriteEnable, 1); EXPECT_EQ(s.zBias, -1); EXPECT_EQ(s.blend, 0);
             EXPECT_EQ(s.alphaFunc, 0); EXPECT_EQ(s.uvMod, 0); EXPECT_EQ(s.stages[4].colourOp, 0);
         }},
        {"depth switches", UserShaderWriter().ZEnable(false).ZWriteEnable(false).Text(), [](const CZPH_UserShader& s) {
             EXPECT_EQ(s.zEnable, 0); EXPECT_EQ(s.zWriteEnable, 0);
         }},
        {"depth switch with any other word is on", "zenable off zwriteenable FALSE", [](const CZPH_UserShader& s) {
             // Only a false word turns a depth switch off, matched without case: "off" leaves
             // zEnable at 1, while "FALSE" clears zWriteEnable.
             EXPECT_EQ(s.zEnable, 1); EXPECT_EQ(s.zWriteEnable, 0);
         }},
        {"zbias 40 stores 16", UserShaderWriter().ZBias(40).Text(), [](const CZPH_UserShader& s) { EXPECT_EQ(s.zBias, 16); }},
        {"zbias 3", UserShaderWriter().ZBias(3).Text(), [](const CZPH_UserShader& s) { EXPECT_EQ(s.zBias, 3); }},
        {"zbias with a word stores 0", "zbias high", [](const CZPH_UserShader& s) { EXPECT_EQ(s.zBias, 0); }},
        {"cull none", UserShaderWriter().Cull("NONE").Text(), [](const CZPH_UserShader& s) { EXPECT_EQ(s.cull, 1); }},
        {"cull CW", UserShaderWriter().Cull("cw").Text(), [](const CZPH_UserShader& s) { EXPECT_EQ(s.cull, 2); }},
        {"cull CCW", UserShaderWriter().Cull("CCW").Text(), [](const CZPH_UserShader& s) { EXPECT_EQ(s.cull, 3); }},
        {"cull other word", "cull both", [](const CZPH_UserShader& s) { EXPECT_EQ(s.cull, 0); }},
        {"alphafunc GREATER 128", UserShaderWriter().AlphaFunc("GREATER", 128).Text(), [](const CZPH_UserShader& s) {
             // GREATER maps to 5 and the next number becomes the reference.
             EXPECT_EQ(s.alphaFunc, 5); EXPECT_EQ(s.alphaRef, 128);
         }},
        {"alphafunc FALSE reads no reference", "alphafunc FALSE zbias 2", [](const CZPH_UserShader& s) {
             // FALSE takes no reference, so "zbias 2" is still read as a keyword.
             EXPECT_EQ(s.alphaFunc, 0); EXPECT_EQ(s.alphaRef, 0); EXPECT_EQ(s.zBias, 2);
         }},
        {"alpha reference read as an integer whatever it holds", "alphafunc less half", [](const CZPH_UserShader& s) {
             // LESS maps to 2, and the word "half" is consumed as the reference, reading 0.
             EXPECT_EQ(s.alphaFunc, 2); EXPECT_EQ(s.alphaRef, 0);
         }},
        {"sort true, false, other", "sort true sort maybe", [](const CZPH_UserShader& s) { EXPECT_EQ(s.sort, 1); }},
        {"sort false", UserShaderWriter().Sort(true).Sort(false).Text(), [](const CZPH_UserShader& s) { EXPECT_EQ(s.sort, 0); }},
        {"blend in any letter case", "blend srcalpha InvSrcAlpha", [](const CZPH_UserShader& s) {
             // SRCALPHA and INVSRCALPHA give 5 and 6 through the blend table, and the blend flag
             // turns on.
             EXPECT_EQ(s.blend, 1); EXPECT_EQ(s.srcBlend, 5); EXPECT_EQ(s.destBlend, 6);
         }},
        {"noblend", UserShaderWriter().Blend("ONE", "ONE").NoBlend().Text(), [](const CZPH_UserShader& s) {
             // noblend clears only the flag: srcBlend keeps the 2 from the earlier "blend ONE
             // ONE".
             EXPECT_EQ(s.blend, 0); EXPECT_EQ(s.srcBlend, 2);
         }},
        {"vfx refract with parameter", UserShaderWriter().Vfx("refract", 0.25f).Text(), [](const CZPH_UserShader& s) {
             // refract is 2 and takes the following number as its parameter.
             EXPECT_EQ(s.vfx, 2); EXPECT_FLOAT_EQ(s.vfxParameter, 0.25f);
         }},
        {"vfx spheremap with a word", "vfx spheremap shiny zbias 4", [](const CZPH_UserShader& s) {
             // spheremap is 5 and takes "shiny" as its parameter, reading 0, so "zbias 4" follows
             // as a keyword.
             EXPECT_EQ(s.vfx, 5); EXPECT_FLOAT_EQ(s.vfxParameter, 0); EXPECT_EQ(s.zBias, 4);
         }},
        {"vfx bump reads no parameter", "vfx bump zbias 5", [](const CZPH_UserShader& s) {
             // bump is 4 and takes no parameter, leaving "zbias 5" as a keyword.
             EXPECT_EQ(s.vfx, 4); EXPECT_EQ(s.zBias, 5);
         }},
        {"vfx reflect and reflectandrefract", "vfx reflect 2 vfx reflectandrefract 3", [](const CZPH_UserShader& s) {
             // A later vfx replaces an earlier one: reflectandrefract is 3, with parameter 3.
             EXPECT_EQ(s.vfx, 3); EXPECT_FLOAT_EQ(s.vfxParameter, 3);
         }},
        {"vfx unknown kind", "vfx glow 1", [](const CZPH_UserShader& s) { EXPECT_EQ(s.vfx, 0); }},
        {"deform twelve numbers", UserShaderWriter().Deform(deform).Text(), [](const CZPH_UserShader& s) {
             EXPECT_EQ(s.deform, 1);
             // All twelve numbers land in order.
             for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(s.deformParameters[i], kDeform[i]);
         }},
        {"deform words count 0", "deform 1 x 3 4 5 6 7 8 9 10 11 12", [](const CZPH_UserShader& s) {
             // A word among the twelve reads as 0 in its place; the value before it is kept.
             EXPECT_FLOAT_EQ(s.deformParameters[0], 1); EXPECT_FLOAT_EQ(s.deformParameters[1], 0);
         }},
        {"colourarg1 0 TEXTURE stores 3", UserShaderWriter().Stage("colourarg1", 0, "TEXTURE").Text(),
         [](const CZPH_UserShader& s) { EXPECT_EQ(s.stages[0].colourArg1, 3); }},
        {"every stage keyword", "colourop 4 MODULATE alphaop 4 selectarg1 colourarg2 4 diffuse alphaarg1 4 current alphaarg2 4 TFACTOR",
         [](const CZPH_UserShader& s) {
             // Stage keywords take a stage number and then a word. The argument fields store one
             // more than LookupTextureArg gives (diffuse 0 becomes 1, TFACTOR 3 becomes 4);
             // MODULATE stores 4 and SELECTARG1 stores 2.
             EXPECT_EQ(s.stages[4].colourOp, 4); EXPECT_EQ(s.stages[4].alphaOp, 2); EXPECT_EQ(s.stages[4].colourArg2, 1);
             EXPECT_EQ(s.stages[4].alphaArg1, 2); EXPECT_EQ(s.stages[4].alphaArg2, 4);
         }},
        {"colourop 0 LERP leaves the stage unset", UserShaderWriter().Stage("colourop", 0, "LERP").Text(),
         [](const CZPH_UserShader& s) { EXPECT_EQ(s.stages[0].colourOp, 0); }},
        {"stage 5 changes nothing", "colourop 5 ADD", [](const CZPH_UserShader& s) {
             // Stage 5 lies outside the stages, so no stage's colourOp is set.
             for (const auto& st : s.stages) EXPECT_EQ(st.colourOp, 0);
         }},
        {"stage word not a number reads no operation", "colourop first zbias 7", [](const CZPH_UserShader& s) {
             // A stage word that is not a number reads no operation, and "zbias 7" is still read
             // as a keyword.
             EXPECT_EQ(s.zBias, 7);
         }},
        {"EMBM four numbers", UserShaderWriter().Embm(2, 1, 0.5f, 3).Text(), [](const CZPH_UserShader& s) {
             // EMBM reads mode, stage, scale and speed in that order.
             EXPECT_EQ(s.embmMode, 2); EXPECT_EQ(s.embmStage, 1); EXPECT_FLOAT_EQ(s.embmScale, 0.5f); EXPECT_FLOAT_EQ(s.embmSpeed, 3);
         }},
        {"EMBM with a word last is off", "EMBM 2 1 0.5 fast", [](const CZPH_UserShader& s) {
             // A word where the speed should be turns the mode off. The stage already read is
             // kept, and the speed stays 0.
             EXPECT_EQ(s.embmMode, 0); EXPECT_EQ(s.embmStage, 1); EXPECT_FLOAT_EQ(s.embmSpeed, 0);
         }},
        {"EMBM with a word first is off", "embm on 1 0.5 2", [](const CZPH_UserShader& s) { EXPECT_EQ(s.embmMode, 0); }},
        {"unknown words and comments are skipped", "// zbias 9\r\nshininess 30 zbias 8 glitter", [](const CZPH_UserShader& s) {
             // "//" skips the rest of its line, CR included, and unknown words with their numbers
             // are passed over.
             EXPECT_EQ(s.zBias, 8);
         }},
        {"uvmod scale 2 1 stores no scale but turns uvmod on", UserShaderWriter().UvMod(0, {{"scale", {"2", "1"}}}).Text(),
         [](const CZPH_UserShader& s) { EXPECT_EQ(s.uvMod, 1); EXPECT_EQ(s.uvScale[0], nullptr); }},
        {"uvmod scale 2 2", UserShaderWriter().UvMod(0, {{"scale", {"2", "2"}}}).Text(), [](const CZPH_UserShader& s) {
             // Equal sides of 2 store a record, unlike "scale 2 1", and its wave speeds are 0.
             ASSERT_NE(s.uvScale[0], nullptr);
             EXPECT_FLOAT_EQ(s.uvScale[0]->uScale, 2); EXPECT_FLOAT_EQ(s.uvScale[0]->vScale, 2);
             EXPECT_FLOAT_EQ(s.uvScale[0]->uWaveSpeed, 0); EXPECT_FLOAT_EQ(s.uvScale[0]->vWaveSpeed, 0);
         }},
        {"uvmod scalewave", UserShaderWriter().UvMod(1, {{"scalewave", {"2", "3", "4", "5"}}}).Text(), [](const CZPH_UserShader& s) {
             // scalewave 2 3 4 5 fills uScale, vWaveSpeed, vScale and uWaveSpeed, in that operand
             // order.
             ASSERT_NE(s.uvScale[1], nullptr);
             EXPECT_FLOAT_EQ(s.uvScale[1]->uScale, 2); EXPECT_FLOAT_EQ(s.uvScale[1]->vScale, 4);
             EXPECT_FLOAT_EQ(s.uvScale[1]->uWaveSpeed, 5); EXPECT_FLOAT_EQ(s.uvScale[1]->vWaveSpeed, 3);
         }},
        {"uvmod third modifier and bracket read as top-level words",
         UserShaderWriter().UvMod(1, {{"linear", {"0", "1", "10"}}, {"rotate", {"45", "10"}}, {"waveform", {"1", "1", "0", "1"}}})
                 .ZBias(6).Text(),
         [](const CZPH_UserShader& s) {
             // Only two modifiers are kept for a stage. The third modifier and the closing bracket
             // are then read as top-level words, with unknown ones skipped, so "zbias 6" still
             // applies.
             ASSERT_NE(s.uvModifiers[1][0], nullptr);
             ASSERT_NE(s.uvModifiers[1][1], nullptr);
             EXPECT_EQ(s.uvModifiers[1][0]->kind, UVModifier::kLinear);
             EXPECT_FLOAT_EQ(s.uvModifiers[1][0]->values[1], 1);
             EXPECT_FLOAT_EQ(s.uvModifiers[1][0]->values[2], 10);
             EXPECT_EQ(s.uvModifiers[1][1]->kind, UVModifier::kRotate);
             // rotate's start is stored in radians: 45 degrees times 0.017453292.
             EXPECT_FLOAT_EQ(s.uvModifiers[1][1]->values[0], 45 * 0.017453292f);
             EXPECT_EQ(s.zBias, 6);
         }},
        {"uvmod operand defaults", UserShaderWriter().UvMod(0, {{"waveform", {"x", "y", "z", "w"}}, {"linear", {"1"}}}).Text(),
         [](const CZPH_UserShader& s) {
             // Operands that are not numbers read as 0. A linear given one operand takes the
             // following words as its remaining operands.
             ASSERT_NE(s.uvModifiers[0][1], nullptr);
             EXPECT_EQ(s.uvModifiers[0][0]->kind, UVModifier::kWaveform);
             EXPECT_FLOAT_EQ(s.uvModifiers[0][0]->values[0], 0);
             EXPECT_FLOAT_EQ(s.uvModifiers[0][1]->values[0], 1);
             EXPECT_FLOAT_EQ(s.uvModifiers[0][1]->values[1], 0);    // the ")" read as its speed
             EXPECT_FLOAT_EQ(s.uvModifiers[0][1]->values[2], 10);   // the end of the file: the default
         }},
        {"uvmod stage 2 consumes only its stage", "uvmod 2 ( rotate 10 ) zbias 1", [](const CZPH_UserShader& s) {
             // A stage number of 2 is consumed alone; the bracketed words are skipped as unknown,
             // and uvMod stays off.
             EXPECT_EQ(s.uvMod, 0); EXPECT_EQ(s.zBias, 1);
         }},
        {"uvmod words before the bracket are skipped", "uvmod 0 please ( rotate 90 10 ) zbias 2", [](const CZPH_UserShader& s) {
             // Words between the stage number and "(" are skipped.
             ASSERT_NE(s.uvModifiers[0][0], nullptr); EXPECT_EQ(s.zBias, 2);
         }},
        {"uvmod block cut by the end of the file", "uvmod 0 ( linear 1", [](const CZPH_UserShader& s) {
             // A block cut off by the end of the file still keeps the modifier read so far.
             ASSERT_NE(s.uvModifiers[0][0], nullptr); EXPECT_FLOAT_EQ(s.uvModifiers[0][0]->values[0], 1);
         }},
        {"a modifier reads the words after it as its operands", "uvmod 0 ( rotate 90 ) zbias 2", [](const CZPH_UserShader& s) {
             // Here the closing bracket, "zbias" and "2" are all taken inside the block, so zBias
             // keeps its default of -1, while values[1] comes out as 10.
             EXPECT_FLOAT_EQ(s.uvModifiers[0][0]->values[1], 10); EXPECT_EQ(s.zBias, -1);
         }},
        {"keyword cut by the end of the file", "zbias", [](const CZPH_UserShader& s) { EXPECT_EQ(s.zBias, 0); }},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_UserShader* s = Parse(c.text);
        // On failure, the captured log explains why.
        ASSERT_NE(s, nullptr) << m_log.lines;
        c.check(*s);
        // name holds the file name given to Load.
        EXPECT_STREQ(s->name, "case.ush");
    }
}

// A refused blend or alphafunc word, or a blend cut short, fails the whole Load with one log line
// naming the file. A missing file returns E_FAIL with its own message, quoting the path as given.
TEST_F(UserShaderTest, UnknownBlendOrAlphaWordsAndMissingFilesFailWithTheirLines) {
    const std::pair<const char*, std::string> refused[] = {
        {"second blend word not in the table", "blend SRCALPHA INVALID"},
        {"first blend word not in the table", "blend SOMETHING ONE"},
        {"blend cut by the end of the file", "blend ONE"},
        {"alphafunc word not in the table", "zbias 2 alphafunc BIGGER 10"},
    };
    for (const auto& [what, text] : refused) {
        SCOPED_TRACE(what);
        // The log is cleared per case, so each comparison sees only one message.
        m_log.lines.clear();
        EXPECT_EQ(Parse(text), nullptr);
        EXPECT_EQ(m_log.lines, "ERROR: Failed to parse user shader case.ush !\n");
    }
    m_log.lines.clear();
    CZPH_UserShader shader;
    EXPECT_EQ(shader.Load(&m_locator, "Shaders\\none.ush"), E_FAIL);
    EXPECT_EQ(m_log.lines, "ERROR: Cannot find user shader Shaders\\none.ush !\n");
}

// DefaultUserShader holds the values an empty file parses to, with no references and an empty
// name.
TEST_F(UserShaderTest, TheDefaultShaderHoldsTheConstructorsDefaults) {
    EXPECT_EQ(DefaultUserShader.zEnable, 1);
    EXPECT_EQ(DefaultUserShader.zWriteEnable, 1);
    EXPECT_EQ(DefaultUserShader.zBias, -1);
    EXPECT_EQ(DefaultUserShader.refCount, 0);
    EXPECT_EQ(DefaultUserShader.embmMode, 0);
    EXPECT_STREQ(DefaultUserShader.name, "");
}

// Paths match regardless of letter case, so "A\ALPHA.USH" returns the same shader and adds a
// reference. The same file name in two folders gives two shaders. Names longer than 31 characters
// are stored cut to 31 but still kept apart. A missing file gives nullptr and adds nothing,
// leaving four entries.
TEST_F(UserShaderTest, TheCacheSharesByPathAndReleasesByCount) {
    m_data.Write("a/alpha.ush", UserShaderWriter().Blend("ONE", "ZERO").Text());
    m_data.Write("b/alpha.ush", UserShaderWriter().Blend("ZERO", "ONE").Text());
    const std::string longName = "a_user_shader_name_of_more_than_31_chars";
    m_data.Write(longName + "_1.ush", "zbias 1");
    m_data.Write(longName + "_2.ush", "zbias 2");
    CZPH_UserShaderCache cache(&m_locator);
    CZPH_UserShader* a = cache.Get(m_data.Win("a\\alpha.ush").c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->srcBlend, 2);
    EXPECT_EQ(cache.Get((m_data.Path() + "\\A\\ALPHA.USH").c_str()), a);
    EXPECT_EQ(a->refCount, 2);
    CZPH_UserShader* b = cache.Get(m_data.Win("b\\alpha.ush").c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(b->srcBlend, 1);
    CZPH_UserShader* long1 = cache.Get((longName + "_1.ush").c_str());
    CZPH_UserShader* long2 = cache.Get((longName + "_2.ush").c_str());
    ASSERT_NE(long1, nullptr);
    ASSERT_NE(long2, nullptr);
    EXPECT_NE(long1, long2);
    EXPECT_EQ(long2->zBias, 2);
    EXPECT_EQ(std::string(long1->name), longName.substr(0, 31));
    EXPECT_EQ(cache.Get("missing.ush"), nullptr);
    EXPECT_EQ(cache.Count(), 4);

    // Each Release drops one reference and returns 0; the Release that reaches zero removes the
    // entry.
    EXPECT_EQ(cache.Release(a), 0);
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(cache.Release(a), 0);
    EXPECT_EQ(cache.Count(), 3);
    m_log.lines.clear();
    // A further Release of the same pointer fails with E_FAIL and logs the message below.
    EXPECT_EQ(cache.Release(a), E_FAIL);
    EXPECT_EQ(m_log.lines, "ERROR::Trying to deallocate unreference user shader!\n");
    // nullptr, and a shader the cache never made, both fail without changing the count.
    EXPECT_EQ(cache.Release(nullptr), E_FAIL);
    CZPH_UserShader stranger;
    EXPECT_EQ(cache.Release(&stranger), E_FAIL);
    EXPECT_EQ(cache.Count(), 3);
}

// Every prefix of a file using each keyword, from 0 bytes to all of it, is loaded in turn. A
// shader comes back exactly when the load cached one, and the full file must give the fields
// listed.
TEST(UserShaderFile, EveryCutOfAFileParsesInsideItsBytes) {
    const std::string full = UserShaderWriter()
                                 .Comment("every keyword")
                                 .ZEnable(false).ZWriteEnable(true).ZBias(4).Cull("CW").AlphaFunc("GREATEREQUAL", 100)
                                 .Sort(true).Blend("SRCALPHA", "ONE").Vfx("reflect", 0.5f)
                                 .Deform({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
                                 .Stage("colourop", 1, "MODULATE2X").Stage("alphaarg2", 1, "TEMP")
                                 .UvMod(0, {{"scalewave", {"1", "2", "3", "4"}}, {"rotate", {"30", "2"}}, {"linear", {"1", "2", "3"}}})
                                 .Embm(1, 2, 0.25f, 4).Words("glitter 3")
                                 .Text();
    static MemoryFileLocator locator;
    for (size_t n = 0; n <= full.size(); ++n) {
        SCOPED_TRACE(n);
        // The locator is given only the first n bytes, so parsing must stop at n.
        locator.Use(reinterpret_cast<const uint8_t*>(full.data()), n);
        CZPH_UserShaderCache cache(&locator);
        CZPH_UserShader* shader = cache.Get("cut.ush");
        // nullptr exactly when nothing was cached; an empty file (n = 0) always gives nullptr.
        EXPECT_EQ(shader == nullptr, n == 0 || cache.Count() == 0);
        if (n == full.size()) {
            ASSERT_NE(shader, nullptr);
            EXPECT_EQ(shader->zEnable, 0);
            // GREATEREQUAL maps to 7.
            EXPECT_EQ(shader->alphaFunc, 7);
            EXPECT_EQ(shader->alphaRef, 100);
            EXPECT_EQ(shader->destBlend, 2);
            // TEMP is stored as 6 in an argument field.
            EXPECT_EQ(shader->stages[1].alphaArg2, 6);
            EXPECT_NE(shader->uvScale[0], nullptr);
            // scalewave goes into uvScale rather than into the modifier list, so rotate becomes
            // modifier 0 and linear modifier 1.
            EXPECT_EQ(shader->uvModifiers[0][1]->kind, UVModifier::kLinear);
            EXPECT_EQ(shader->embmMode, 1);
        }
    }
}
