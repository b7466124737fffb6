/*
 * Checks the stage shader text reader and the renderer's loader for lists of shader files. Single
 * files are parsed from memory through MemoryFileLocator and CZPH_StageShader::Load. Each
 * ParseCase checks the last stage's texture index, the masks of the rows the file set, and the
 * values stored in those rows. The list tests write real files into a TempFolder, point a
 * CZPH_FileLocator at its Shaders folder and load through CZPH_Renderer::LoadStageShaders, which
 * loads each named file in order and reports the outcome through the renderer log that LogLines
 * captures. All text comes from datagen's StageShaderWriter or is written out literally.
 */
#include "Engine/core/Tokenizer.h"
#include "renderer/Renderer.h"
#include "tests/renderer/MemoryFileLocator.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/StageShaderWriter.h"
#include <gtest/gtest.h>
#include <string>

using namespace plat;
using datagen::StageShaderWriter;

namespace {

// Collects the renderer log's lines while a test runs.
class LogLines final : public CZPH_LogSink {
public:
    // Installs itself as the global renderer log's sink for its whole lifetime; the destructor
    // clears it so the log keeps no pointer to a destroyed object.
    LogLines() { g_RendererLog.SetSink(this); }
    ~LogLines() { g_RendererLog.SetSink(nullptr); }
    // Text is appended as given, so the expected lines passed to Has must include their own
    // newline.
    void Write(const char* text) override { m_text += text; }
    bool Has(const std::string& line) const { return m_text.find(line) != std::string::npos; }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// These are row numbers in a stage's value arrays and bit positions in its masks. The lookups
// agree with them, for example LookupStageState("resultarg") gives 16.
constexpr uint32_t kColorOpRow = 0, kColorArg1Row = 1, kAlphaOpRow = 3, kBumpMat00Row = 6, kTexCoordRow = 10;
constexpr uint32_t kBumpScaleRow = 11, kTransformRow = 13, kResultArgRow = 16;
// Sampler rows are numbered separately from stage rows, so kAddressURow and kColorOpRow are both
// 0.
constexpr uint32_t kAddressURow = 0, kAddressVRow = 1, kMagFilterRow = 4, kMipFilterRow = 6;

// One expected value: sampler picks samplerValues rather than stageValues, and row indexes into
// the chosen array.
struct StageValue {
    bool sampler;
    uint32_t row;
    uint32_t value;
};

// stages is the expected stage count, and name is the expected name, empty when the file sets
// none.
struct ParseCase {
    const char* what;
    std::string text;
    size_t stages;
    int32_t textureIndex;                  // of the last stage
    uint32_t stageMask, samplerMask;       // of the last stage
    std::vector<StageValue> values;        // of the last stage
    const char* name;
};

// The mask bit for a row, e.g. Bit(kResultArgRow) = 1 << 16.
uint32_t Bit(uint32_t row) { return 1u << row; }

} // namespace

TEST(StageShaderFile, ReadsEveryKeywordAndTable) {
    // Keywords and their words match in any case. A word missing from its table leaves the row
    // unmarked, as addressu REPEAT does. texcoordindex is the exception: it takes a number as is,
    // a table word as its value and any other word as 0, and it still marks the row. A bump value
    // of -3 is stored as its 32-bit two's complement 0xFFFFFFFD. A textureindex of 7 is used,
    // while 9 leaves the stage's own position, which is 1 for the second stage.
    const ParseCase cases[] = {
        {"operations and arguments, any case", StageShaderWriter().Name("plain").Stage({{"COLOROP", "modulate"}, {"colorarg1", "Texture"},
                                                                                         {"alphaop", "SELECTARG2"}, {"resultarg", "TEMP"}}).Text(),
         1, 0, Bit(kColorOpRow) | Bit(kColorArg1Row) | Bit(kAlphaOpRow) | Bit(kResultArgRow), 0,
         {{false, kColorOpRow, 4}, {false, kColorArg1Row, 2}, {false, kAlphaOpRow, 3}, {false, kResultArgRow, 5}}, "plain"},
        {"filters and address modes", StageShaderWriter().Stage({{"magfilter", "ANISOTROPIC"}, {"mipfilter", "gaussianquad"},
                                                                  {"addressu", "MIRRORONCE"}, {"addressv", "BORDER"}}).Text(),
         1, 0, 0, Bit(kMagFilterRow) | Bit(kMipFilterRow) | Bit(kAddressURow) | Bit(kAddressVRow),
         {{true, kMagFilterRow, 3}, {true, kMipFilterRow, 7}, {true, kAddressURow, 5}, {true, kAddressVRow, 4}}, ""},
        {"address word not in its table stays unmarked", StageShaderWriter().Stage({{"addressu", "REPEAT"}, {"addressv", "CLAMP"}}).Text(),
         1, 0, 0, Bit(kAddressVRow), {{true, kAddressVRow, 3}}, ""},
        {"texcoordindex as a number", StageShaderWriter().Stage({{"texcoordindex", "1"}}).Text(), 1, 0, Bit(kTexCoordRow), 0,
         {{false, kTexCoordRow, 1}}, ""},
        {"texcoordindex from its table", StageShaderWriter().Stage({{"texcoordindex", "CAMERASPACENORMAL"}}).Text(), 1, 0,
         Bit(kTexCoordRow), 0, {{false, kTexCoordRow, 0x10000}}, ""},
        {"texcoordindex of a word is 0, still marked", StageShaderWriter().Stage({{"texcoordindex", "sphere"}}).Text(), 1, 0,
         Bit(kTexCoordRow), 0, {{false, kTexCoordRow, 0}}, ""},
        {"transform flags", StageShaderWriter().Stage({{"texturetransformflags", "PROJECTED"}}).Text(), 1, 0, Bit(kTransformRow), 0,
         {{false, kTransformRow, 0x103}}, ""},
        {"bump values keep their bits", StageShaderWriter().Stage({{"BUMPENVMAT00", "-3"}, {"bumpenvlscale", "2"}}).Text(), 1, 0,
         Bit(kBumpMat00Row) | Bit(kBumpScaleRow), 0, {{false, kBumpMat00Row, 0xFFFFFFFDu}, {false, kBumpScaleRow, 2}}, ""},
        {"texture index 9 keeps the stage's number",
         StageShaderWriter().Stage({}).Stage({{"textureindex", "9"}}).Text(), 2, 1, 0, 0, {}, ""},
        {"texture index 7 is taken", StageShaderWriter().Stage({{"textureindex", "7"}}).Text(), 1, 7, 0, 0, {}, ""},
        {"unknown operation, filter and words are ignored",
         StageShaderWriter().Stage({{"colorop", "LERP"}, {"minfilter", "CUBIC"}, {"sparkle", "ADD"}, {"MAXANISOTROPY", "4"}}).Text(),
         1, 0, 0, 0, {}, ""},
        {"words before the bracket are skipped", "stage colorop ADD ( alphaop ADD )\r\n", 1, 0, Bit(kAlphaOpRow), 0,
         {{false, kAlphaOpRow, 7}}, ""},
        {"a block open at the end of the file", "name open stage ( colorop ADD", 1, 0, Bit(kColorOpRow), 0,
         {{false, kColorOpRow, 7}}, "open"},
        {"a keyword takes a closing bracket as its operand", "stage ( colorop ) alphaop ADD )", 1, 0, Bit(kAlphaOpRow), 0,
         {{false, kAlphaOpRow, 7}}, ""},
        {"stage without a bracket reads nothing", "stage colorop ADD", 1, 0, 0, 0, {}, ""},
        {"no stages", "name empty // stage ( colorop ADD )\r\n", 0, 0, 0, 0, {}, "empty"},
        {"name without its word", "name", 0, 0, 0, 0, {}, ""},
    };
    // In the hand-written texts, words before the opening bracket are skipped and "//" hides the
    // rest of its line. A keyword takes the next token as its word even when that token is the
    // closing bracket, so the block reads on. A block left open at the end of the file still
    // counts as a stage, and so does "stage" without a bracket, though it reads nothing.
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFileLocator locator;
        // The served bytes stop at text.size(), without the string's terminator, so the reader has
        // to stop at the end of the buffer.
        locator.Use(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size());
        CZPH_StageShader shader;
        // Load returns 0 even for text with no stages or no name; the 0 argument asks for a file
        // rather than a resource.
        ASSERT_EQ(shader.Load(&locator, "Shaders\\a.shs", 0, nullptr), 0);
        EXPECT_STREQ(shader.Name(), c.name);
        ASSERT_EQ(shader.Stages().size(), c.stages);
        // Stages().back() needs at least one stage.
        if (c.stages == 0) continue;
        const StageRecord& stage = shader.Stages().back();
        EXPECT_EQ(stage.textureIndex, c.textureIndex);
        EXPECT_EQ(stage.stageMask, c.stageMask);
        EXPECT_EQ(stage.samplerMask, c.samplerMask);
        for (const StageValue& v : c.values)
            EXPECT_EQ(v.sampler ? stage.samplerValues[v.row] : stage.stageValues[v.row], v.value) << v.row;
    }
}

TEST(StageShaderFile, NameIsCutAndAMissingFileIsRefused) {
    // A 300-character name is cut to kTokenBufferSize - 1 characters.
    const std::string text = "name " + std::string(300, 'n');
    MemoryFileLocator locator;
    locator.Use(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    CZPH_StageShader shader;
    ASSERT_EQ(shader.Load(&locator, "a.shs", 0, nullptr), 0);
    EXPECT_EQ(std::string(shader.Name()), std::string(kTokenBufferSize - 1, 'n'));

    // A locator that was given no bytes makes Load fail with E_FAIL.
    MemoryFileLocator empty;
    EXPECT_EQ(shader.Load(&empty, "a.shs", 0, nullptr), E_FAIL);
    EXPECT_EQ(shader.Load(&locator, "a.shs", 1, nullptr), E_FAIL);   // no resources on this platform
}

// Each table answers only its own words, in any case. The empty name, CONSTANT and a plain number
// all give kLookupNotFound, and numbers for texcoordindex are handled by the parser instead.
TEST(StageShaderFile, TableLookupsGiveNotFoundOutsideTheirTables) {
    EXPECT_EQ(LookupStageState("resultarg"), 16);
    EXPECT_EQ(LookupStageState("BUMPENVLOFFSET"), 12);
    EXPECT_EQ(LookupStageState("CONSTANT"), kLookupNotFound);
    EXPECT_EQ(LookupSamplerState("dmapoffset"), 12);
    EXPECT_EQ(LookupSamplerState("MAGFILTER"), 4);
    EXPECT_EQ(LookupSamplerState(""), kLookupNotFound);
    EXPECT_EQ(LookupTransformFlags("projected2"), 0x102);
    EXPECT_EQ(LookupFilter("PYRAMIDALQUAD"), 6);
    EXPECT_EQ(LookupAddressMode("wrap"), 1);
    EXPECT_EQ(LookupTexCoordIndex("CAMERASPACEPOSITION"), 0x20000);
    EXPECT_EQ(LookupTexCoordIndex("0"), kLookupNotFound);
}

class StageShaderListTest : public ::testing::Test {
protected:
    // The renderer resolves both the list and the shader names through m_locator, which searches
    // the Shaders folder of the temporary tree.
    void SetUp() override {
        m_data.MakeFolder("Shaders");   // the locator looks for file names in its folders
        m_locator.AddSearchDir(m_data.Unix("Shaders").c_str());
        m_renderer.SetFileLocator(&m_locator);
    }
    // The list always goes to Shaders/shader.shd, the file the tests load as ./Shaders/shader.shd.
    void WriteList(const std::vector<std::string>& names) { m_data.Write("Shaders/shader.shd", datagen::StageShaderListText(names)); }

    TempFolder m_data;
    CZPH_FileLocator m_locator;
    CZPH_Renderer m_renderer;
    // Declared last, so it is constructed after the renderer and destroyed before it.
    LogLines m_log;
};

TEST_F(StageShaderListTest, LaterShadersStartAsCopiesOfTheFirst) {
    // The files are written in a different order from the list, and the list names the last one as
    // "shaders\\ONE.shs", which still resolves despite its case.
    m_data.Write("Shaders/two.shs", StageShaderWriter().Name("two").Stage({{"colorop", "ADD"}}).Stage({{"colorop", "SUBTRACT"}}).Text());
    m_data.Write("Shaders/three.shs", StageShaderWriter().Name("three").Stage({}).Stage({}).Stage({{"alphaop", "ADD"}}).Text());
    m_data.Write("Shaders/one.shs", StageShaderWriter().Stage({{"alphaop", "MODULATE"}}).Text());
    WriteList({"Shaders\\two.shs", "Shaders\\three.shs", "shaders\\ONE.shs"});
    ASSERT_EQ(m_renderer.LoadStageShaders("./Shaders/shader.shd", 0, nullptr), 0);
    const std::vector<CZPH_StageShader>& shaders = m_renderer.StageShaders();
    // Each shader after the first starts as a copy of the first and then applies its own file.
    // three.shs goes past the copy's two stages to three, while one.shs with its single stage
    // stays at two.
    ASSERT_EQ(shaders.size(), 3u);
    EXPECT_STREQ(shaders[0].Name(), "two");
    EXPECT_STREQ(shaders[1].Name(), "three");
    EXPECT_STREQ(shaders[2].Name(), "two");   // a file without a name keeps the first shader's
    EXPECT_EQ(shaders[0].Stages().size(), 2u);
    EXPECT_EQ(shaders[1].Stages().size(), 3u);
    ASSERT_EQ(shaders[2].Stages().size(), 2u);
    // A stage of the file starts from the first shader's stage of the same number.
    EXPECT_EQ(shaders[1].Stages()[0].stageValues[0], 7u);
    // Stage 0 of one.shs keeps colorop ADD, which is 7, from the first shader and adds its own
    // alphaop MODULATE, which is 4, at row 3.
    EXPECT_EQ(shaders[2].Stages()[0].stageValues[0], 7u);
    EXPECT_EQ(shaders[2].Stages()[0].stageValues[3], 4u);
    EXPECT_EQ(shaders[2].Stages()[1].stageValues[0], 10u);   // kept from the first shader
    // The third stage of three.shs has no stage of that number in the first shader, so its mask
    // holds only the alphaop bit the file set.
    EXPECT_EQ(shaders[1].Stages()[2].stageMask, 1u << 3);
    // The success line names the list path exactly as it was passed in.
    EXPECT_TRUE(m_log.Has("The Shader Initialization OK! (./Shaders/shader.shd)\n"));
}

TEST_F(StageShaderListTest, SampleSetHasAShaderForEveryIndexTheEngineDrawsWith) {
    // WriteSampleStageShaders fills the temporary tree with the sample list and the shader files
    // it names.
    ASSERT_TRUE(datagen::WriteSampleStageShaders(m_data.Path()));
    ASSERT_EQ(m_renderer.LoadStageShaders("./Shaders/shader.shd", 0, nullptr), 0);
    // Shaders are addressed by position, so each name is checked at its index.
    ASSERT_EQ(m_renderer.StageShaders().size(), 18u);
    const std::pair<size_t, const char*> named[] = {{8, "terrainfar"}, {10, "terrainnear"}, {11, "receiver"}, {13, "water"},
                                                    {14, "fade"}, {15, "decal"}, {16, "plain"}, {17, "shadowpass"}};
    for (const auto& [index, name] : named) EXPECT_STREQ(m_renderer.StageShaders()[index].Name(), name) << index;
    EXPECT_STREQ(m_renderer.StageShaders()[6].Name(), "console");
    EXPECT_EQ(m_renderer.StageShaders()[6].Stages()[0].samplerValues[4], 1u);   // point filtered text
    EXPECT_STREQ(m_renderer.StageShaders()[7].Name(), "gui");   // the GUI's stage shader 7
}

TEST_F(StageShaderListTest, RefusesListsItCannotUse) {
    struct Case {
        const char* what;
        std::string list;            // empty: no list file
        int32_t fromResources;
        const char* line;
    };
    // The cases share the folder and run in order. The first must run before any shader.shd
    // exists, and each later one overwrites the list left by the one before. The resource case
    // fails through its flag alone, even though its list would load. A list holding only a comment
    // and a list naming a file that isn't there each fail with their own log line.
    const Case cases[] = {
        {"no list file", "", 0, "Error! Cannot load the Shader Initialization file (./Shaders/shader.shd)!\n"},
        {"resources: none on this platform", "Shaders\\a.shs", 1,
         "Error! Cannot load the Shader Initialization file (./Shaders/shader.shd)!\n"},
        {"only a comment", "// nothing here\r\n", 0, "Error! The Shader Initialization file is empty (./Shaders/shader.shd)!\n"},
        {"a missing stage file", "Shaders\\a.shs Shaders\\gone.shs", 0,
         "The Shader Initialization failed while loading Shaders\\gone.shs!\n"},
    };
    m_data.Write("Shaders/a.shs", StageShaderWriter().Name("a").Stage({}).Text());
    m_data.Write("Shaders/one.shd", datagen::StageShaderListText({"Shaders\\a.shs"}));
    // Each case first loads a working list, so the checks below see a failed load leave the
    // renderer with no shaders.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_renderer.LoadStageShaders("Shaders\\one.shd", 0, nullptr), 0);   // to be replaced
        if (!c.list.empty()) m_data.Write("Shaders/shader.shd", c.list);
        EXPECT_EQ(m_renderer.LoadStageShaders("./Shaders/shader.shd", c.fromResources, nullptr), E_FAIL);
        EXPECT_TRUE(m_log.Has(c.line));
        EXPECT_TRUE(m_renderer.StageShaders().empty());
    }
}

TEST(StageShaderFile, EveryCutOfAFileParsesInsideItsBytes) {
    const std::string text = StageShaderWriter().Name("cut").Stage({{"colorop", "MODULATE"}, {"texcoordindex", "CAMERASPACENORMAL"},
                                                                      {"BUMPENVMAT01", "5"}, {"addressw", "CLAMP"}, {"textureindex", "3"}})
                                 .Stage({{"resultarg", "TEMP"}}).Text();
    // Every prefix, from one byte to the whole text, is served with nothing after it, so a
    // keyword, word or bracket may be cut anywhere. Each prefix must still load with 0 and give no
    // more than the two stages that were written.
    for (size_t n = 1; n <= text.size(); ++n) {
        SCOPED_TRACE(n);
        MemoryFileLocator locator;
        locator.Use(reinterpret_cast<const uint8_t*>(text.data()), n);
        CZPH_StageShader shader;
        ASSERT_EQ(shader.Load(&locator, "cut.shs", 0, nullptr), 0);
        EXPECT_LE(shader.Stages().size(), 2u);
    }
}
