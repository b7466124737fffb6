// The model library over the offscreen renderer: plain and LOD model files from the datagen writers, which
// model each distance draws, fades and imposters as queued items, shared entries and refused files.
#include "Engine/model/ModelManager.h"
#include "Engine/world/ModelLibrary.h"
#include "tests/Engine/world/device/WorldFixture.h"
#include "tools/datagen/LodModelWriter.h"
#include "tools/datagen/ModelWriters.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

namespace {

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Three levels switch at 2500, 6000 and 9000. With the imposter, corners a 0, b 0.25, c 0.5 and d
// 1 put corner 0 (c, d) at uv (0.5, 1.0), which the mirror test checks.
datagen::LodModelDesc Chain(bool imposter) {
    datagen::LodModelDesc d;
    d.levels = {{"near.zpm", 2500.0f}, {"mid.zpm", 6000.0f}, {"far.zpm", 9000.0f}};
    if (imposter) d.imposter = datagen::LodModelImposter{"Textures\\tree.tga", 0.0f, 0.25f, 0.5f, 1.0f};
    return d;
}

} // namespace

class ModelLibraryTest : public WorldDeviceTest {
protected:
    // Every file is written here, before any Get or Parse, so the library finds each one when it
    // first asks for it.
    void SetUp() override {
        WorldDeviceTest::SetUp();
        m_data.Write("tree.tga", Tga(8, 8));
        // A user shader that blends source alpha over inverse source alpha, written beside an
        // unblended one, so both names exist before the library loads anything.
        m_data.Write("TFade.ush", datagen::UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").Text());
        m_data.Write("Opaque.ush", datagen::UserShaderWriter().NoBlend().Text());
        // The box sizes come back as the half extents: BoxHalf()[1] reads the middle value, so
        // small has half height 50 and wide has half width 4000.
        m_data.Write("small.zpm", Bytes(datagen::WriteModelFile(datagen::MakeBoxModel({10.0f, 50.0f, 10.0f}))));
        m_data.Write("wide.zpm", Bytes(datagen::WriteModelFile(datagen::MakeBoxModel({4000.0f, 10.0f, 10.0f}))));
        // The three levels share one box of half height 100, so the imposter size of 1.2 times
        // that is 120.
        for (const char* name : {"near.zpm", "mid.zpm", "far.zpm"})
            m_data.Write(name, Bytes(datagen::WriteModelFile(datagen::MakeBoxModel({20.0f, 100.0f, 20.0f}))));
        m_data.Write("tree.zlm", datagen::WriteLodModelFile(Chain(true)));
        m_data.Write("bush.zlm", datagen::WriteLodModelFile(Chain(false)));
    }
    // The library goes first because it was built over *m_models, and both go before the base
    // teardown because both were built with its renderer.
    void TearDown() override {
        m_library.reset();
        m_models.reset();
        WorldDeviceTest::TearDown();
    }

    // What one Render queued: the level of each model item, its texture factor, and the imposter quad alphas.
    struct Drawn {
        std::vector<int32_t> levels;
        std::vector<uint32_t> factors;
        std::vector<uint32_t> imposterAlphas;
    };
    // Ending and beginning a frame empties the pass table, so the only queued items are the ones
    // from this Render; clearing imposters does the same for the quads.
    Drawn Render(CZPH_ModelLibraryEntry* entry, float d) {
        m_renderer->EndFrame(0.0f);
        m_renderer->BeginFrame(0, 0);
        m_renderer->Context().textureFactor = 0xFFFFFFFFu;     // as the engine's frame leaves it
        m_library->ClearImposters();
        Matrix4 world(true);
        // The object sits 100 units along x, so the imposter test can find that offset in the
        // quad's x.
        world.m[3][0] = 100.0f;
        m_library->Render(world, *entry, d);
        Drawn drawn;
        // A queued item belongs to level k when its mesh is that level's first mesh; a level that
        // queues nothing leaves no entry.
        for (const MeshItem* queued : m_renderer->PassTable().Meshes(0))
            for (int32_t k = 0; k < entry->modelCount; ++k)
                if (queued->mesh == &entry->models[k]->Mesh(0)) {
                    drawn.levels.push_back(k);
                    drawn.factors.push_back(queued->item.textureFactor);
                }
        if (entry->imposter)
            for (uint32_t q = 0; q < entry->imposter->Count(); ++q)
                drawn.imposterAlphas.push_back(entry->imposter->Quad(q)[0].colour >> 24);
        return drawn;
    }

    // These are built with the fixture, before SetUp runs, from the base's locator and renderer;
    // models are read only later, through Get or Parse.
    std::unique_ptr<CZPH_ModelManager> m_models = std::make_unique<CZPH_ModelManager>(&m_locator, m_renderer.get());
    std::unique_ptr<CZPH_ModelLibrary> m_library =
        std::make_unique<CZPH_ModelLibrary>(*m_models, &m_locator, m_renderer.get());
};

TEST_F(ModelLibraryTest, PlainModelsFadeBeforeTheFarDistanceUnlessWide) {
    CZPH_ModelLibraryEntry* small = m_library->Get("small.zpm");
    CZPH_ModelLibraryEntry* wide = m_library->Get("wide.zpm");
    ASSERT_TRUE(small && wide);
    // A plain model is one level whose switch distance is FLT_MAX, so only the far distance of
    // 13000 ends its drawing.
    EXPECT_EQ(small->distances[0], FLT_MAX);
    struct Case { const char* what; CZPH_ModelLibraryEntry* entry; float d; size_t items; uint32_t factor; };
    // For small at 12800, 200 of the last 500 units are left, which gives 0.4 and a top byte of
    // 102 (0x66). At exactly 13000 nothing draws. Wide skips the fade and draws unfaded up to
    // 13000.
    const Case cases[] = {
        {"small, near", small, 1000.0f, 1, 0xFFFFFFFFu},
        {"small, 200 before the far distance: factor 0.4", small, 12800.0f, 1, 0x66FFFFFFu},
        {"small, at the far distance", small, 13000.0f, 0, 0},
        {"wide, just before", wide, 12999.0f, 1, 0xFFFFFFFFu},
        {"wide, just past", wide, 13001.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Drawn drawn = Render(c.entry, c.d);
        ASSERT_EQ(drawn.levels.size(), c.items);
        if (c.items) {
            EXPECT_EQ(drawn.factors[0], c.factor);
        }
    }
    // Each Render starts the factor at white, so these checks show the library sets the factor and
    // the user shader back after drawing a faded item.
    EXPECT_EQ(m_renderer->Context().textureFactor, 0xFFFFFFFFu);   // put back after a fade
    EXPECT_EQ(m_renderer->Context().userShader, nullptr);
}

TEST_F(ModelLibraryTest, TheLevelChainCrossFadesIntoItsImposter) {
    CZPH_ModelLibraryEntry* tree = m_library->Get("tree.zlm");
    CZPH_ModelLibraryEntry* bush = m_library->Get("bush.zlm");
    ASSERT_TRUE(tree && bush);
    ASSERT_EQ(tree->modelCount, 3);
    ASSERT_NE(tree->imposter, nullptr);
    EXPECT_FLOAT_EQ(tree->imposterSize, 120.0f);             // 1.2 x the first model's half height
    struct Case {
        const char* what;
        CZPH_ModelLibraryEntry* entry;
        float d;
        std::vector<int32_t> levels;
        std::vector<uint32_t> factors;
        std::vector<uint32_t> imposter;
    };
    // Only the last switch fades: at 5600, 400 before 6000, model 1 is unfaded. At 8700, 300 of
    // 500 units before 9000, model 2 gets 0.6 (0x99) and the imposter 0.7. The bush has no
    // imposter, so at 12600, 400 of the last 500 before 13000, it gets 0.8 (0xCC).
    const Case cases[] = {
        {"model 0", tree, 1000.0f, {0}, {0xFFFFFFFFu}, {}},
        {"model 1 unfaded before a middle switch", tree, 5600.0f, {1}, {0xFFFFFFFFu}, {}},
        {"model 2 at 0.6 and the imposter at 0.7", tree, 8700.0f, {2}, {0x99FFFFFFu}, {178}},
        {"the imposter alone past the last switch", tree, 9500.0f, {}, {}, {255}},
        {"without an imposter the last model stays", bush, 9500.0f, {2}, {0xFFFFFFFFu}, {}},
        {"and fades in the last 500 units", bush, 12600.0f, {2}, {0xCCFFFFFFu}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Drawn drawn = Render(c.entry, c.d);
        EXPECT_EQ(drawn.levels, c.levels);
        EXPECT_EQ(drawn.factors, c.factors);
        EXPECT_EQ(drawn.imposterAlphas, c.imposter);
    }
    // The cross-fade is drawn again to look at the item itself. Pass 0 holds only model 2's mesh,
    // so the imposter quad is not among its meshes.
    Render(tree, 8700.0f);
    ASSERT_EQ(m_renderer->PassTable().Meshes(0).size(), 1u);
    EXPECT_NE(m_renderer->PassTable().Meshes(0)[0]->item.userShader, nullptr) << "faded models draw with the fade shader";
}

TEST_F(ModelLibraryTest, ImpostersSitAtTheObjectAndFlipInTheMirror) {
    CZPH_ModelLibraryEntry* tree = m_library->Get("tree.zlm");
    ASSERT_NE(tree, nullptr);
    // At 9500 the imposter alone is queued, so quad 0 is the tree's.
    Render(tree, 9500.0f);
    const CZPH_BillboardVertex* quad = tree->imposter->Quad(0);
    // The quad's x is the world offset of 100 plus the entry's imposter centre.
    EXPECT_FLOAT_EQ(quad[0].x, 100.0f + tree->imposterCentre.x);
    EXPECT_FLOAT_EQ(quad[0].u, 0.5f);                         // corner 0 is (c, d)
    EXPECT_FLOAT_EQ(quad[0].v, 1.0f);
    // In the mirror, corner 0 takes corner 1's pair (c, b) = (0.5, 0.25). The same quad pointer is
    // read again after each Render, so the storage of quad 0 is reused.
    m_library->SetMirror(true);
    Render(tree, 9500.0f);
    EXPECT_FLOAT_EQ(quad[0].u, 0.5f);                         // corner 1's pair (c, b)
    EXPECT_FLOAT_EQ(quad[0].v, 0.25f);
    // At 8700 the cross-fading imposter keeps v 1.0, so only the lone imposter is flipped.
    Render(tree, 8700.0f);
    EXPECT_FLOAT_EQ(quad[0].v, 1.0f) << "the cross-fade keeps its corners in the mirror";
}

TEST_F(ModelLibraryTest, EntriesAndImposterBatchesAreShared) {
    // Names match without regard to case, so both calls give one entry counted twice.
    CZPH_ModelLibraryEntry* a = m_library->Get("TREE.zlm");
    CZPH_ModelLibraryEntry* b = m_library->Get("tree.zlm");
    ASSERT_EQ(a, b);
    EXPECT_EQ(a->refCount, 2);
    // A second file with the same texture name and shader gets the tree's batch rather than a new
    // one.
    m_data.Write("copse.zlm", datagen::WriteLodModelFile(Chain(true)));
    CZPH_ModelLibraryEntry* copse = m_library->Get("copse.zlm");
    ASSERT_NE(copse, nullptr);
    EXPECT_EQ(copse->imposter, a->imposter) << "one batch per texture file name and shader";
    EXPECT_EQ(m_library->ImposterBatchCount(), 1);
    // An entry stays findable until its last holder releases it.
    m_library->Release(a);
    EXPECT_EQ(m_library->Find("tree.zlm"), b);
    m_library->Release(b);
    EXPECT_EQ(m_library->Find("tree.zlm"), nullptr);
    // The batch outlives the tree entry because copse still uses it, and it goes only with copse.
    EXPECT_EQ(m_library->ImposterBatchCount(), 1);
    m_library->Release(copse);
    EXPECT_EQ(m_library->ImposterBatchCount(), 0);
    EXPECT_EQ(m_library->Count(), 0);
    int32_t inUse = 0, idle = 0, instances = 0, sets = 0, paths = 0;
    // Zero in use means each level model the library took from the manager was given back.
    m_models->GetCounts(inUse, idle, instances, sets, paths);
    EXPECT_EQ(inUse, 0) << "every model given back";
}

TEST_F(ModelLibraryTest, LodFilesAreReadOrRefused) {
    // Every case reuses the name "case.zlm", so the entry is released at once; otherwise the next
    // Parse could find the earlier entry. -1 marks a refused file.
    auto parse = [&](const std::string& text) {
        CZPH_ModelLibraryEntry* e = m_library->Parse("case.zlm", reinterpret_cast<const uint8_t*>(text.data()),
                                                     text.size(), true);
        const int32_t count = e ? e->modelCount : -1;
        if (e) m_library->Release(e);
        return count;
    };
    // The count cases show that a declared count must match the m lines: 6 or 2 against three
    // lines, or 2 against one, is refused.
    datagen::LodModelDesc six = Chain(false);
    six.count = 6;
    datagen::LodModelDesc threeOfTwo = Chain(false);
    threeOfTwo.count = 2;
    datagen::LodModelDesc oneOfTwo = Chain(false);
    oneOfTwo.count = 2;
    oneOfTwo.levels.resize(1);
    datagen::LodModelDesc lower = Chain(false);
    // A lower-case magic is read, but a fourth letter is refused.
    lower.magic = "zlm";
    datagen::LodModelDesc fourth = Chain(false);
    fourth.magic = "ZLMX";
    // An imposter with no levels is read as 0 models; a file with neither is refused.
    datagen::LodModelDesc onlyImposter;
    onlyImposter.imposter = datagen::LodModelImposter{"tree.tga", 0, 0, 1, 1};
    datagen::LodModelDesc nothing;
    datagen::LodModelDesc missingModel = Chain(false);
    // One level whose model does not load refuses the whole file.
    missingModel.levels[1].model = "none.zpm";
    datagen::LodModelDesc second = Chain(true);
    // A second t line does not refuse the file.
    second.rawLines = {"t tree.tga 0 0 1 1"};
    struct Case { const char* what; std::string text; int32_t models; };
    // The hand-written texts show that words may share one line and unknown words are passed over.
    // A missing or non-numeric value after count, m or t refuses the file, as does a t with only
    // three values.
    const Case cases[] = {
        {"three levels", datagen::WriteLodModelFile(Chain(true)), 3},
        {"count 6", datagen::WriteLodModelFile(six), -1},
        {"count 2 with three m lines", datagen::WriteLodModelFile(threeOfTwo), -1},
        {"count 2 with one m line", datagen::WriteLodModelFile(oneOfTwo), -1},
        {"lower-case magic", datagen::WriteLodModelFile(lower), 3},
        {"magic with a fourth letter", datagen::WriteLodModelFile(fourth), -1},
        {"an imposter alone", datagen::WriteLodModelFile(onlyImposter), 0},
        {"neither model nor imposter", datagen::WriteLodModelFile(nothing), -1},
        {"a model that does not load", datagen::WriteLodModelFile(missingModel), -1},
        {"a second t line", datagen::WriteLodModelFile(second), 3},
        {"unknown words are skipped", "ZLM count 1 colour red m near.zpm 100", 1},
        {"count without a value", "ZLM m near.zpm 100 count", -1},
        {"count not a number", "ZLM count two m near.zpm 100", -1},
        {"negative count", "ZLM count -1", -1},
        {"m without a distance", "ZLM count 1 m near.zpm", -1},
        {"m distance not a number", "ZLM count 1 m near.zpm far", -1},
        {"t with three values", "ZLM t tree.tga 0 0 1", -1},
        {"t value not a number", "ZLM t tree.tga 0 0 1 x", -1},
        {"not a LOD file and not a model", "ZL", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse(c.text), c.models);
    }
    // Refused files leave no entry, no imposter batch and no held model.
    EXPECT_EQ(m_library->Count(), 0);
    EXPECT_EQ(m_library->ImposterBatchCount(), 0) << "refused files give their imposter back";
    int32_t inUse = 0, idle = 0, instances = 0, sets = 0, paths = 0;
    m_models->GetCounts(inUse, idle, instances, sets, paths);
    EXPECT_EQ(inUse, 0) << "refused files give their models back";
}

TEST_F(ModelLibraryTest, ImposterOnlyEntriesAndLongNames) {
    // The fields run magic, count, levels, imposter and raw lines, here zero levels and one
    // imposter.
    const std::string text = datagen::WriteLodModelFile({"ZLM", 0, {}, datagen::LodModelImposter{"tree.tga", 0, 0, 1, 1}, {}});
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    CZPH_ModelLibraryEntry* e = m_library->Parse("lone.zlm", data, text.size(), false);
    ASSERT_NE(e, nullptr);
    // The imposter-only entry still gets size 120 and a centre of 0 in y.
    EXPECT_FLOAT_EQ(e->imposterSize, 120.0f);
    EXPECT_FLOAT_EQ(e->imposterCentre.y, 0.0f);
    const Drawn drawn = Render(e, 100.0f);
    EXPECT_EQ(drawn.imposterAlphas, std::vector<uint32_t>{255});
    // A 64-character name is refused rather than cut, while the same name one character shorter is
    // taken.
    const std::string longName(64, 'n');
    EXPECT_EQ(m_library->Parse(longName.c_str(), data, text.size(), false), nullptr)
        << "a name cut to its field would share another's entry";
    EXPECT_NE(m_library->Parse(longName.substr(1).c_str(), data, text.size(), false), nullptr);
    EXPECT_EQ(m_library->Get("missing.zlm"), nullptr);
}

// What the writer puts in a LOD file the library reads back as it was meant: each level's model in order
// (told apart by their heights), its distance to the last bit, and the imposter's texture and corners.
TEST_F(ModelLibraryTest, WrittenLodFilesReadBackAsWritten) {
    // Files r0 to r4 differ only in half height, 10 to 50, so a level's model tells which file it
    // came from.
    for (int i = 0; i < 5; ++i)
        m_data.Write("r" + std::to_string(i) + ".zpm",
                     Bytes(datagen::WriteModelFile(datagen::MakeBoxModel({5.0f, 10.0f * static_cast<float>(i + 1), 5.0f}))));
    const auto level = [](int i, float d) { return datagen::LodModelLevel{"r" + std::to_string(i) + ".zpm", d}; };
    struct Case { const char* what; datagen::LodModelDesc desc; std::vector<int> models; };
    // The distances include 0.1, 3e4/7 and 1e7, and EXPECT_EQ compares them exactly, so the text
    // the writer puts out must give back the same float bits. The third case lists r4 before r0 to
    // show that file order is kept.
    const Case cases[] = {
        {"one level", {"ZLM", {}, {level(2, 700.0f)}, {}, {}}, {2}},
        {"five levels, distances of no short decimal",
         {"ZLM", {}, {level(0, 0.1f), level(1, 1234.567f), level(2, 3e4f / 7.0f), level(3, 65535.5f), level(4, 1e7f)}, {}, {}},
         {0, 1, 2, 3, 4}},
        {"levels out of model order with an imposter",
         {"zlm", {}, {level(4, 2500.0f), level(0, 6000.0f)}, datagen::LodModelImposter{"tree.tga", 0.125f, 0.2f, 0.875f, 1.0f / 3.0f}, {}},
         {4, 0}},
        {"an imposter alone", {"ZLM", 0, {}, datagen::LodModelImposter{"tree.tga", 1.0f, 0.0f, 0.0f, 1.0f}, {}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = datagen::WriteLodModelFile(c.desc);
        CZPH_ModelLibraryEntry* e =
            m_library->Parse("trip.zlm", reinterpret_cast<const uint8_t*>(text.data()), text.size(), false);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->modelCount, static_cast<int32_t>(c.models.size()));
        for (size_t k = 0; k < c.models.size(); ++k) {
            EXPECT_EQ(e->distances[k], c.desc.levels[k].distance) << "level " << k;
            EXPECT_EQ(e->models[k]->BoxHalf()[1], 10.0f * static_cast<float>(c.models[k] + 1)) << "level " << k;
        }
        ASSERT_EQ(e->imposter != nullptr, c.desc.imposter.has_value());
        if (c.desc.imposter) {
            const datagen::LodModelImposter& t = *c.desc.imposter;
            EXPECT_STREQ(e->imposter->TextureName(), t.texture.c_str());
            // The entry's corners run (c, d), (c, b), (a, b), (a, d).
            const float expected[4][2] = {{t.c, t.d}, {t.c, t.b}, {t.a, t.b}, {t.a, t.d}};
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(e->corners.uv[k][0], expected[k][0]) << "corner " << k;
                EXPECT_EQ(e->corners.uv[k][1], expected[k][1]) << "corner " << k;
            }
        }
        // Releasing after each case frees "trip.zlm" for the next one.
        m_library->Release(e);
    }
    EXPECT_EQ(m_library->Count(), 0);
}
