/*
 * Checks how a parsed CZPH_Model manages its skin sets against the fixture's renderer. It covers
 * which set is loaded, how texture and user-shader references are counted as skins are switched,
 * copied, freed and parsed again, and how each mesh's draw description follows the current skin
 * and level. Models come from the fixture's Parsed helper, built from TestLimb descriptions that a
 * lambda may change. State is read back through the renderer's texture manager, its user-shader
 * list and Refs. The last test loads the sample limb files from disk through a file locator and
 * checks texels and the animation list.
 */
#include "Engine/model/AnimSet.h"
#include "renderer/UserShader.h"
#include "tests/Engine/model/device/ModelFixture.h"
#include "tools/datagen/TexScriptWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using datagen::ModelFileDesc;

namespace {

// A mark no loaded texture record carries: a record that was given back and loaded again loses it.
constexpr uint16_t kMark = 0x7A7A;

// Adds only a texel reader to ModelDeviceTest; each test gets a fresh renderer from that fixture.
class ModelObject : public ModelDeviceTest {
protected:
    // The top-left texel of a material's first texture.
    static uint32_t FirstTexel(const MaterialTextures& textures) {
        // Precondition: slot 0 must hold a texture, because the cast dereferences it; callers
        // assert that first. The zeros ask for texel (0, 0) of the top level.
        return Texel(static_cast<plat::IDirect3DTexture9*>(textures.textures[0]->texture), 0, 0, 0);
    }
};

// Parsing loads only set 0. Set 1 keeps its names as pending, so its textures never reach the
// manager until it is selected.
TEST_F(ModelObject, ParsingSelectsSkinZeroWithLiveTexturesAndShader) {
    auto model = Parsed(TestLimb());
    ASSERT_EQ(model->CurrentSet(), 0);
    const CZPH_ModelMaterial& live = model->Material(0, 0);
    EXPECT_FALSE(live.pending.has_value());
    EXPECT_EQ(live.textures.count, 2);
    EXPECT_EQ(live.textures.textures[0], m_renderer->TextureManager().Find("limb.tga"));
    ASSERT_NE(live.userShader, nullptr);
    EXPECT_EQ(live.userShader->fileName, "limb.ush");
    // The other skin is not loaded.
    EXPECT_TRUE(model->Material(1, 0).pending.has_value());
    EXPECT_EQ(m_renderer->TextureManager().Find("limb_red.tga"), nullptr);

    // The draw description is built from the live material and the mesh's own arrays, so it shares
    // their texture pointers and user shader rather than holding copies.
    const DrawDesc& d = model->Mesh(0).desc;
    EXPECT_EQ(d.textures.textures[1], live.textures.textures[1]);
    EXPECT_EQ(d.userShader, live.userShader);
    EXPECT_EQ(d.material, nullptr);                     // textured: the stage shader's own lighting
    EXPECT_EQ(d.indexCount, model->Mesh(0).indexCount);
    // On this mesh the primitive count is taken from secondCount, not derived from indexCount
    // here.
    EXPECT_EQ(d.primitiveCount, model->Mesh(0).secondCount);
    EXPECT_EQ(d.vertexCount, 28u);
    EXPECT_EQ(d.stride, 44u);
    EXPECT_EQ(d.fvf, 0x252u);
    EXPECT_EQ(d.vertices, static_cast<const void*>(model->Mesh(0).plain.data()));
}

// The limb has two sets, so 2 and 100 are past the count and 0 is already current. Each returns 0
// and leaves limb.tga at one reference, which shows that nothing was loaded again.
TEST_F(ModelObject, SelectingTheCurrentOrAMissingSkinChangesNothing) {
    auto model = Parsed(TestLimb());
    const CZPH_Texture* before = model->Material(0, 0).textures.textures[0];
    for (int32_t n : {0, 2, 100}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(model->SelectSkin(n), 0);
        EXPECT_EQ(model->CurrentSet(), 0);
        EXPECT_EQ(model->Material(0, 0).textures.textures[0], before);
        EXPECT_EQ(Refs("limb.tga"), 1);
    }
}

// detail.tga is worn by both skins. Marking its record shows it is handed over without being
// released and reloaded: a reloaded record would lack kMark, and the reference count stays 1 on
// each switch.
TEST_F(ModelObject, SwitchingSkinsNeverLetsTheSharedTextureGo) {
    auto model = Parsed(TestLimb());
    CZPH_Texture* detail = m_renderer->TextureManager().Find("detail.tga");
    ASSERT_NE(detail, nullptr);
    detail->depth = kMark;
    for (int32_t n : {1, 0, 1}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(model->SelectSkin(n), 1);
        EXPECT_EQ(model->CurrentSet(), n);
        ASSERT_EQ(m_renderer->TextureManager().Find("detail.tga"), detail);
        EXPECT_EQ(detail->depth, kMark);
        EXPECT_EQ(detail->refCount, 1);
        EXPECT_EQ(model->Mesh(0).desc.textures.textures[1], detail);
    }
    // Skin 1 is live, skin 0 went back to names rebuilt from what it wore; its shader was given back.
    EXPECT_EQ(m_renderer->TextureManager().Find("limb.tga"), nullptr);
    EXPECT_EQ(Refs("limb_red.tga"), 1);
    ASSERT_TRUE(model->Material(0, 0).pending.has_value());
    EXPECT_EQ(model->Material(0, 0).pending->textures, (std::vector<std::string>{"limb.tga", "detail.tga"}));
    EXPECT_EQ(model->Material(0, 0).pending->userShader, "limb.ush");
    // A count of 0 with skin 1 live shows skin 1 wears no user shader, so the description's shader
    // pointer is cleared as well.
    EXPECT_EQ(m_renderer->UserShaders().Count(), 0);
    EXPECT_EQ(model->Mesh(0).desc.userShader, nullptr);

    // No skin at all: every draw description is bare and nothing stays loaded.
    EXPECT_EQ(model->SelectSkin(-1), 1);
    EXPECT_EQ(model->CurrentSet(), -1);
    EXPECT_EQ(m_renderer->TextureManager().Find("detail.tga"), nullptr);
    EXPECT_EQ(model->Mesh(0).desc.textures.count, 0);
    EXPECT_EQ(model->Mesh(0).desc.stageShader, 0);
}

// The two pushes make three materials to match materialsPerSet. Material 0 gets stage shader 4 in
// set 0 and 9 in set 1. Mesh material 7 lies outside 0..2 and falls back to 0, while textures
// follow the selected set.
TEST_F(ModelObject, AMaterialIndexBeyondTheSetWearsMaterialZero) {
    auto model = Parsed(TestLimb([](ModelFileDesc& d) {
        d.materialsPerSet = 3;
        d.materials.push_back(d.materials[0]);
        d.materials.push_back(d.materials[0]);
        d.materials[0][0].stageShader = 4;
        d.materials[0][1].stageShader = 9;              // the stage shader always comes from set 0
        d.meshes[0].material = 7;
    }));
    EXPECT_EQ(model->Mesh(0).materialIndex, 0);
    EXPECT_EQ(model->SelectSkin(1), 1);
    EXPECT_EQ(model->Mesh(0).materialIndex, 0);
    // Still 4 after selecting set 1, even though set 1's copy of the material says 9.
    EXPECT_EQ(model->Mesh(0).desc.stageShader, 4);
    EXPECT_EQ(model->Mesh(0).desc.textures.textures[0], m_renderer->TextureManager().Find("limb_red.tga"));
}

// A box from MakeBoxModel has an untextured material, so its description points at the material's
// own lighting. The textured limb leaves that pointer null.
TEST_F(ModelObject, AnUntexturedMaterialLightsWithItsOwnMaterial) {
    auto box = Parsed(datagen::MakeBoxModel({1.0f, 1.0f, 1.0f}));
    ASSERT_EQ(box->Material(0, 0).untextured, 1);
    EXPECT_EQ(box->Mesh(0).desc.material, &box->Material(0, 0).lighting);
    auto limb = Parsed(TestLimb());
    EXPECT_EQ(limb->Mesh(0).desc.material, nullptr);
}

// Levels are clamped to 0..LevelCount: 9 becomes 1 and -5 becomes 0. Level 1 draws levels[0], so
// that list is indexed at level minus one. Level 0 draws the mesh's full index list, and in both
// cases the primitive count is the index count over 3.
TEST_F(ModelObject, SetLevelLimitsTheLevelAndSwapsTheIndices) {
    struct Case {
        const char* name;
        int32_t level;
        int32_t current;
    };
    const Case cases[] = {{"first level", 1, 1}, {"above the count", 9, 1}, {"negative", -5, 0}, {"back to one", 1, 1}};
    auto model = Parsed(TestLimb());
    ASSERT_EQ(model->LevelCount(), 1);
    const CZPH_ModelMesh& mesh = model->Mesh(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->SetLevel(c.level);
        EXPECT_EQ(model->CurrentLevel(), c.current);
        const bool coarse = c.current == 1;
        EXPECT_EQ(mesh.desc.indices, coarse ? mesh.levels[0].indices : mesh.indices.data());
        EXPECT_EQ(mesh.desc.indexCount, coarse ? mesh.levels[0].indexCount : mesh.indexCount);
        EXPECT_EQ(mesh.desc.primitiveCount, mesh.desc.indexCount / 3);
    }
    // A skin change keeps the level.
    model->SelectSkin(1);
    EXPECT_EQ(mesh.desc.indexCount, mesh.levels[0].indexCount);

    // The box has no coarser levels, so SetLevel(1) clamps to 0 and its full 36 indices stay,
    // which is 6 faces of 2 triangles of 3 indices.
    auto box = Parsed(datagen::MakeBoxModel({1.0f, 1.0f, 1.0f}));
    box->SetLevel(1);
    EXPECT_EQ(box->CurrentLevel(), 0);
    EXPECT_EQ(box->Mesh(0).desc.indexCount, 36u);
}

// An emptied coarse list makes level 1 draw zero indices instead of falling back to level 0.
TEST_F(ModelObject, AMeshWithAnEmptyLevelListHasNothingToDrawThere) {
    auto model = Parsed(TestLimb([](ModelFileDesc& d) { d.meshes[0].levels[0].indices.clear(); }));
    model->SetLevel(1);
    EXPECT_EQ(model->Mesh(0).desc.indexCount, 0u);
    model->SetLevel(0);
    EXPECT_EQ(model->Mesh(0).desc.indexCount, model->Mesh(0).indexCount);
}

// Each pass copies with pooled set to 0 and then 1, from a source parsed with the opposite flag.
// The copy's levelsBorrowed follows the flag given to CopyFrom. The copy takes its own references:
// both textures go to 2, and the shared user shader's refCount goes to 2.
TEST_F(ModelObject, ACopyHoldsItsOwnReferencesAndLists) {
    for (int32_t pooled : {0, 1}) {
        SCOPED_TRACE(pooled ? "pooled" : "own lists");
        auto source = Parsed(TestLimb(), 1 - pooled);
        source->SetLevel(1);
        CZPH_Model copy;
        ASSERT_EQ(copy.CopyFrom(*source, pooled), 0);
        EXPECT_EQ(Refs("limb.tga"), 2);
        EXPECT_EQ(Refs("detail.tga"), 2);
        EXPECT_EQ(copy.Material(0, 0).userShader, source->Material(0, 0).userShader);
        EXPECT_EQ(copy.Material(0, 0).userShader->refCount, 2);
        EXPECT_EQ(copy.Material(1, 0).pending->textures, source->Material(1, 0).pending->textures);
        EXPECT_EQ(copy.SetCount(), 2);
        EXPECT_EQ(copy.BoneCount(), 3u);
        // The source was set to level 1, but the copy starts at level 0.
        EXPECT_EQ(copy.CurrentLevel(), 0);
        EXPECT_EQ(copy.Frames().size(), source->Frames().size());
        ASSERT_TRUE(copy.AttachPoints().has_value());
        Matrix4 out;
        EXPECT_EQ(copy.AttachPoints()->GetMatrix(static_cast<int32_t>(copy.AttachPoints()->Points()[0].slot), out), 1);
        // Captured before the source is destroyed, so the later comparison shows the copy's coarse
        // indices outlive the source whether they were copied or borrowed.
        const std::vector<uint16_t> coarse(source->Mesh(0).levels[0].indices,
                                           source->Mesh(0).levels[0].indices + source->Mesh(0).levels[0].indexCount);

        // The source goes; the copy still draws from its own arrays and gives back only its own references.
        source.reset();
        EXPECT_EQ(Refs("limb.tga"), 1);
        EXPECT_EQ(m_renderer->UserShaders().Count(), 1);
        const CZPH_ModelMesh& mesh = copy.Mesh(0);
        EXPECT_EQ(mesh.levelsBorrowed, pooled);
        EXPECT_EQ(std::vector<uint16_t>(mesh.levels[0].indices, mesh.levels[0].indices + mesh.levels[0].indexCount), coarse);
        EXPECT_EQ(mesh.desc.vertices, static_cast<const void*>(mesh.plain.data()));
        copy.SetLevel(1);
        EXPECT_EQ(mesh.desc.indices, mesh.levels[0].indices);
        EXPECT_EQ(copy.SelectSkin(1), 1);
        EXPECT_EQ(Refs("detail.tga"), 1);
        // Free gives back the copy's last references, so both textures of the selected skin leave
        // the manager.
        copy.Free();
        EXPECT_EQ(m_renderer->TextureManager().Find("detail.tga"), nullptr);
        EXPECT_EQ(m_renderer->TextureManager().Find("limb_red.tga"), nullptr);
    }
}

// After Free everything is zero except SetCount, which reports 1, and the frames, which stay until
// the model is destroyed.
TEST_F(ModelObject, FreeGivesEverythingBackAndEmptiesTheModel) {
    auto model = Parsed(TestLimb(), 1);
    model->SetLevel(1);
    model->Free();
    EXPECT_EQ(m_renderer->TextureManager().Find("limb.tga"), nullptr);
    EXPECT_EQ(m_renderer->TextureManager().Find("detail.tga"), nullptr);
    EXPECT_EQ(m_renderer->UserShaders().Count(), 0);
    EXPECT_EQ(model->MeshCount(), 0);
    EXPECT_EQ(model->SetCount(), 1);
    EXPECT_EQ(model->MaterialsPerSet(), 0);
    EXPECT_EQ(model->BoneCount(), 0u);
    EXPECT_EQ(model->LevelCount(), 0);
    EXPECT_EQ(model->CurrentLevel(), 0);
    EXPECT_EQ(model->GetIndexCount(), 0);
    EXPECT_FALSE(model->AttachPoints().has_value());
    EXPECT_EQ(model->Frames().size(), 2u);              // the frames stay until the model goes

    // Refilled after a free, and parsed again over a live skin: the references stay one per holder.
    auto bytes = datagen::WriteModelFile(TestLimb());
    ASSERT_EQ(model->Parse(bytes.data(), bytes.size(), 0), 0);
    ASSERT_EQ(model->Parse(bytes.data(), bytes.size(), 0), 0);
    EXPECT_EQ(Refs("limb.tga"), 1);
    EXPECT_EQ(Refs("detail.tga"), 1);
    EXPECT_EQ(m_renderer->UserShaders().Count(), 1);
}

// A name the locator cannot find leaves a null slot but still counts, so later slots keep their
// positions.
TEST_F(ModelObject, AMissingTextureLeavesItsSlotEmpty) {
    auto model = Parsed(TestLimb([](ModelFileDesc& d) { d.materials[0][0].textures = {"gone.tga", "detail.tga"}; }));
    const CZPH_ModelMaterial& m = model->Material(0, 0);
    EXPECT_EQ(m.textures.count, 2);
    EXPECT_EQ(m.textures.textures[0], nullptr);
    EXPECT_NE(m.textures.textures[1], nullptr);
}

// Ten names with detail.tga second: the first kSlots names fill the slots, and the remainder, t8
// and t9, is kept only as names.
TEST_F(ModelObject, NamesPastTheLastSlotAreKeptThroughSkinsAndSaves) {
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back(i == 1 ? "detail.tga" : "t" + std::to_string(i) + ".tga");
    auto model = Parsed(TestLimb([&](ModelFileDesc& d) { d.materials[0][0].textures = names; }));
    const CZPH_ModelMaterial& m = model->Material(0, 0);
    EXPECT_EQ(m.textures.count, MaterialTextures::kSlots);
    EXPECT_EQ(m.textures.textures[1], m_renderer->TextureManager().Find("detail.tga"));
    EXPECT_EQ(m.extraTextures, (std::vector<std::string>{"t8.tga", "t9.tga"}));
    EXPECT_EQ(model->Mesh(0).desc.textures.count, MaterialTextures::kSlots);

    // Written while live, then read without a renderer: ten names, the live ones as their file-name parts.
    const std::vector<uint8_t> bytes = model->Write(1, nullptr);
    CZPH_Model again;
    ASSERT_EQ(again.Parse(bytes.data(), bytes.size(), 0), 0);
    ASSERT_TRUE(again.Material(0, 0).pending.has_value());
    EXPECT_EQ(again.Material(0, 0).pending->textures.size(), 10u);
    EXPECT_EQ(again.Material(0, 0).pending->textures[1], "detail.tga");
    EXPECT_EQ(again.Material(0, 0).pending->textures[9], "t9.tga");

    // m still refers to set 0's material. Switching away turns it back into ten pending names,
    // with the extra names merged in and extraTextures emptied.
    model->SelectSkin(1);
    ASSERT_TRUE(m.pending.has_value());
    EXPECT_EQ(m.pending->textures.size(), 10u);
    EXPECT_EQ(m.pending->textures[8], "t8.tga");
    EXPECT_TRUE(m.extraTextures.empty());
}

TEST_F(ModelObject, ACopyDuplicatesAnAnimatedSlot) {
    m_data.Write("water.tex", datagen::AnimationTexText({{"limb.tga", "0.5"}, {"limb_red.tga", "1.0"}}));
    auto source = Parsed(TestLimb([](ModelFileDesc& d) { d.materials[0][0].textures = {"water.tex", "detail.tga"}; }));
    const CZPH_AnimatedTexture* animated = source->Material(0, 0).textures.animated[0];
    ASSERT_NE(animated, nullptr);
    EXPECT_EQ(Refs("limb_red.tga"), 1);
    {
        // The copy gets its own animated texture with both frames, and its frame and detail
        // references double. Leaving the block destroys the copy and puts both counts back to 1
        // without touching the source's animation.
        CZPH_Model copy;
        ASSERT_EQ(copy.CopyFrom(*source, 0), 0);
        const CZPH_AnimatedTexture* own = copy.Material(0, 0).textures.animated[0];
        ASSERT_NE(own, nullptr);
        EXPECT_NE(own, animated);
        EXPECT_EQ(own->FrameCount(), 2);
        EXPECT_EQ(Refs("limb_red.tga"), 2);
        EXPECT_EQ(Refs("detail.tga"), 2);
    }
    EXPECT_EQ(Refs("limb_red.tga"), 1);
    EXPECT_EQ(Refs("detail.tga"), 1);
    EXPECT_EQ(source->Material(0, 0).textures.animated[0], animated);
}

// Writes the sample models into a temporary folder and points both the renderer and its
// user-shader list at a locator searching it. Load then resolves the backslash paths through the
// locator. The texel checks tell the two skins' textures apart, and the animation list must share
// the model's bone count.
TEST_F(ModelObject, TheSampleLimbLoadsWithItsSkinsAndItsAnimation) {
    TempFolder sample;
    ASSERT_TRUE(datagen::WriteSampleModels(sample.Path()));
    CZPH_FileLocator locator;
    locator.AddSearchTree(sample.Path().c_str());      // as the client's search paths name the data folder
    m_renderer->SetFileLocator(&locator);
    m_renderer->UserShaders().SetFileLocator(&locator);

    CZPH_Model model(&locator, m_renderer.get());
    ASSERT_EQ(model.Load("Models\\limb.zpm", 0, nullptr, 1), 0);
    const CZPH_ModelMaterial& skin = model.Material(0, 0);
    ASSERT_NE(skin.textures.textures[0], nullptr);
    ASSERT_NE(skin.textures.textures[1], nullptr);
    EXPECT_EQ(FirstTexel(skin.textures), 0xFFD8B888u);
    ASSERT_NE(skin.userShader, nullptr);
    EXPECT_EQ(skin.userShader->cull, 1);
    EXPECT_EQ(model.SelectSkin(1), 1);
    ASSERT_NE(model.Material(1, 0).textures.textures[0], nullptr);
    EXPECT_EQ(FirstTexel(model.Material(1, 0).textures), 0xFFC02020u);

    CZPH_AnimSet set;
    ASSERT_EQ(set.LoadList("Models\\limb.zpa", 0, locator, 0), 0);
    EXPECT_EQ(static_cast<uint32_t>(set.BoneCount()), model.BoneCount());
    ASSERT_EQ(set.AnimationCount(), 2);
    EXPECT_EQ(set.Animations()[1].name, "bend");
}

} // namespace
