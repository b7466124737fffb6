/*
 * Checks that CGUIProject loads .prj files against a hidden renderer. The checks cover the object
 * tree with its textures, masks, styles and character-space textures, and the drawing context, DIB
 * and fonts made for text. They also cover the project-kind rules, preloaded texture lists and the
 * font list. The fixture writes three 8 by 8 TGA images whose masks are 8, 9 and 10 wide, so a
 * mask's width tells which image filled a slot. Project writes a small project file and returns
 * its name.
 */
#include "gui/GUIProject.h"

#include "Engine/core/LogWriter.h"
#include "tests/gui/GUITestObjects.h"
#include "tests/gui/device/HiddenRenderer.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/MaskWriter.h"
#include "tools/datagen/ProjectWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A data folder that holds three textures with masks of
// different widths, so a loaded mask tells which texture it belongs to.
class GUIProjectLoad : public HiddenRendererTest {
protected:
    void SetUp() override {
        StartRenderer(64, 48);
        uint32_t width = 8;
        for (const char* name : {"main", "other", "plain"}) {
            const std::vector<uint8_t> pixels(8 * 8 * 4, 0xFF);
            // The TGA descriptor 8 | 0x20 means eight alpha bits and a top-left origin.
            m_folder.Write(std::string(name) + ".tga", datagen::TgaBytes(datagen::TgaFile(8, 8, 32, 8 | 0x20, pixels)));
            m_folder.Write(std::string(name) + ".msk", datagen::WriteMask(width++, 2, [](uint32_t, uint32_t) { return true; }));
        }
        m_log.SetSink(&m_sink);
    }

    // Lists main.tga as texture 0 and plain.tga as secondary 0, and colours style 3. It adds an
    // image with id 500 + version on texture 0, and an image with id 600 on kind 3, index 2, which
    // the tests find as character space 2. The name encodes version and kind, so each variant gets
    // its own file.
    std::string Project(uint32_t version, uint32_t kind) {
        datagen::PrjHeader h;
        h.version = version;
        h.kind = kind;
        h.textures = {"main.tga"};
        h.secondary = {"plain.tga"};
        h.styles[3].colour = 0xFF123456u;
        datagen::PrjWriter w(h);
        w.Push();
        auto image = datagen::PrjRect(0, 0, 31, 31, 500 + version);
        image.textureKind = 0;
        image.texture = 0;
        w.Image(image, {});
        auto space = datagen::PrjRect(0, 0, 31, 31, 600);
        space.textureKind = 3;
        space.texture = 2;
        w.Image(space, {});
        w.Push();   // left open
        const std::string name = "v" + std::to_string(version) + "k" + std::to_string(kind) + ".prj";
        m_folder.Write(name, w.Bytes());
        return name;
    }

    CollectingSink m_sink;
    CZPH_LogWriter m_log;
};

} // namespace

TEST_F(GUIProjectLoad, BuildsTheTreeWithTexturesMasksAndStyles) {
    m_folder.Write("FontList.dat", datagen::FontListText({{134, "Noto Sans CJK SC"}, {0, "DejaVu Sans"}}));
    CGUIProject project;
    project.SetLogger(&m_log);
    ASSERT_EQ(project.GetFontList().size(), 2u);
    const std::string prj = Project(5, 1);
    ASSERT_EQ(project.Load(prj.c_str(), m_renderer.get(), nullptr, 1), 1);
    EXPECT_EQ(project.GetProjectKind(), 1u);
    EXPECT_EQ(project.GetRenderer(), m_renderer.get());
    ASSERT_NE(project.GetTexture(0), nullptr);
    EXPECT_STREQ(project.GetTexture(0)->name, "main.tga");
    ASSERT_NE(project.GetSecondaryTexture(0), nullptr);
    EXPECT_STREQ(project.GetSecondaryTexture(0)->name, "plain.tga");
    // Width 8 identifies main.tga's mask.
    EXPECT_EQ(project.GetMask(0)->Width(), 8u);
    EXPECT_EQ(project.GetStyle(3).colour, 0xFF123456u);

    CGUIObject* image = project.GetRoot()->FindById(505);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetTexture(), project.GetTexture(0));
    EXPECT_EQ(image->GetMask(), project.GetMask(0));
    CGUIObject* space = project.GetRoot()->FindById(600);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->GetTexture(), project.GetCharSpaceTexture(2));

    EXPECT_NE(*project.GetDeviceContext(), nullptr);
    EXPECT_NE(*project.GetMainFont(), nullptr);
    EXPECT_NE(*project.GetMiniFont(), nullptr);
    ASSERT_NE(project.GetDibBits(), nullptr);
    // The DIB is 512 by 512; this reads its last pixel.
    EXPECT_EQ(project.GetDibBits()[511 * 512 + 511], 0u);   // filled black
    for (const char* line : {"DC creation success", "DIB Success", "BitMap Ptr Success", "Selected CharSet is 0",
                             "Selected Char Size is 14", "Select Object Success"})
        EXPECT_EQ(m_sink.Count(line), 1u) << line;
    // A first load logs seven character-space creations.
    EXPECT_EQ(m_sink.Count("Creating Char Space 0 Success"), 7u);
}

// A second Load on the same project keeps the character-space textures: the pointer is the same
// and there are still only seven creation lines. The drawing context, however, is made again. Each
// space is a 512-wide A4R4G4B4 texture named texturespace_N, kept out of the texture manager's
// name lookup.
TEST_F(GUIProjectLoad, CharacterSpacesAreCreatedOnce) {
    CGUIProject project;
    project.SetLogger(&m_log);
    const std::string prj = Project(5, 2);
    ASSERT_EQ(project.Load(prj.c_str(), m_renderer.get(), nullptr, 2), 1);
    plat::IDirect3DBaseTexture9* first = project.GetCharSpaceTexture(6)->texture;
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(project.Load(prj.c_str(), m_renderer.get(), nullptr, 2), 1);
    EXPECT_EQ(project.GetCharSpaceTexture(6)->texture, first);
    EXPECT_EQ(m_sink.Count("Creating Char Space 0 Success"), 7u);
    EXPECT_EQ(m_sink.Count("DC creation success"), 2u);   // the drawing set-up is made afresh
    EXPECT_STREQ(project.GetCharSpaceTexture(6)->name, "texturespace_6");
    plat::D3DSURFACE_DESC desc;
    ASSERT_EQ(project.GetCharSpaceTexture(6)->Texture2D()->GetLevelDesc(0, &desc), 0);
    EXPECT_EQ(desc.Width, 512u);
    EXPECT_EQ(desc.Format, plat::D3DFMT_A4R4G4B4);
    EXPECT_EQ(m_renderer->TextureManager().Find("texturespace_6"), nullptr);   // not shared by name
}

// The steps share one project, so each expects the kind left by the steps before it. Expected kind
// 0 accepts any kind. A version-3 file carries no kind and takes the project's current one, so it
// loads only when that matches what is expected. A refused version-5 file still records its kind,
// which is why the menu-expected game load leaves kind 2.
TEST_F(GUIProjectLoad, KindsAndRefusedFiles) {
    CGUIProject project;
    m_folder.Write("cut.prj", std::vector<uint8_t>{1, 0, 0, 0, 5, 0, 0, 0, 1});
    datagen::PrjHeader future;
    future.version = 6;
    m_folder.Write("v6.prj", datagen::PrjWriter(future).Bytes());
    const std::string v3 = Project(3, 0);
    const std::string menu = Project(5, 1);
    const std::string game = Project(5, 2);
    const struct {
        const char* what;
        std::string path;
        uint32_t expected;
        int32_t result;
        uint32_t kindAfter;
    } steps[] = {
        {"missing file", "none.prj", 0, 0, 0},
        {"cut in its header", "cut.prj", 0, 0, 0},
        {"unknown version", "v6.prj", 0, 0, 0},
        {"old file before any kind, any kind expected", v3, 0, 1, 0},
        {"old file before any kind, menu expected", v3, 1, 0, 0},
        {"in-game project, menu expected", game, 1, 0, 2},
        {"old file now counts as in-game", v3, 2, 1, 2},
        {"menu project", menu, 1, 1, 1},
        {"old file now counts as menu", v3, 1, 1, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(project.Load(s.path.c_str(), m_renderer.get(), nullptr, s.expected), s.result);
        EXPECT_EQ(project.GetProjectKind(), s.kindAfter);
    }
}

// LoadTextureLists fills the texture slots from masked.txt, with masks, and the secondary slots
// from plain.txt. The next Load uses these in place of the file's names, and the load after that
// reads the file's names again. other.tga's mask is 9 wide and main.tga's is 8.
TEST_F(GUIProjectLoad, ListedTexturesServeOneLoad) {
    m_folder.Write("masked.txt", datagen::TextureListText({"other.tga"}));
    m_folder.Write("plain.txt", datagen::TextureListText({"main.tga", "other.tga"}));
    CGUIProject project;
    const std::string prj = Project(4, 0);
    project.LoadTextureLists(m_renderer.get(), "masked.txt", "plain.txt");
    EXPECT_STREQ(project.GetTexture(0)->name, "other.tga");
    EXPECT_EQ(project.GetMask(0)->Width(), 9u);
    EXPECT_STREQ(project.GetSecondaryTexture(1)->name, "other.tga");

    ASSERT_EQ(project.Load(prj.c_str(), m_renderer.get(), nullptr, 0), 1);
    EXPECT_STREQ(project.GetTexture(0)->name, "other.tga");   // the file's names are passed over
    EXPECT_EQ(project.GetMask(0)->Width(), 9u);
    EXPECT_EQ(project.GetRoot()->FindById(504)->GetTexture(), project.GetTexture(0));

    ASSERT_EQ(project.Load(prj.c_str(), m_renderer.get(), nullptr, 0), 1);
    EXPECT_STREQ(project.GetTexture(0)->name, "main.tga");    // and read again by the load after
    EXPECT_EQ(project.GetMask(0)->Width(), 8u);
    // The file names only one secondary texture, so slot 1 is empty once the list's entries are
    // gone.
    EXPECT_EQ(project.GetSecondaryTexture(1), nullptr);

    project.LoadTextureLists(m_renderer.get(), "missing.txt", nullptr);   // unreadable: skipped silently
    EXPECT_EQ(project.GetTexture(0), nullptr);
}

// With no FontList.dat the list holds one entry: character set 0 with the default face.
TEST_F(GUIProjectLoad, MissingFontListNamesTheDefaultFace) {
    CGUIProject project;
    ASSERT_EQ(project.GetFontList().size(), 1u);
    EXPECT_EQ(project.GetFontList()[0].charSet, 0u);
    EXPECT_EQ(project.GetFontList()[0].face, project.GetDefaultFace());
}
