// Effect element sets loaded from files of the datagen writer: what loads and what refuses, loops and
// one-shots, key events to the owner or the engine with the effect's matrix, bone binding, silencing, and
// a tinted model element.
#include "Engine/core/RandomSource.h"
#include "Engine/model/AnimSet.h"
#include "Engine/model/ModelManager.h"
#include "Engine/world/VFX.h"
#include "Engine/world/VFXAnimModelElement.h"
#include "Engine/world/VFXRenderer.h"
#include "Engine/world/VFXSpriteElement.h"
#include "tests/Engine/world/device/WorldFixture.h"
#include "tools/datagen/AnimWriters.h"
#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/SampleData.h"
#include "tools/datagen/VFXFileWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using datagen::VfxElement;
using datagen::VfxFile;

// One record per call a RecordingHandler receives, copied out at the time of the call so a case
// can compare type, time past the key, object argument and the event's arg3 pointer after the
// effect has fired.
struct Heard {
    uint32_t type;
    float elapsed;
    void* object;                            // the flags the effect passes
    const void* matrix;                      // the event's own object word
};

// Serves as either the effect's owner or its engine sink; heard grows in firing order and is never
// cleared by the handler, so a test that reuses one clears it between cases.
struct RecordingHandler : CZPH_EventHandler {
    void OnEvent(CZPH_EngineEvent* event, float elapsed, void* object) override { heard.push_back({event->type, elapsed, object, event->arg3.Ptr<const void>()}); }
    std::vector<Heard> heard;
};

// A kind-3 element on sheet.tga with 64-pixel frames, four of them; the other kinds below start
// from it and change the kind.
VfxElement Sprite() {
    VfxElement e;
    e.kind = 3;
    e.texture = "sheet.tga";
    e.frameSize = 64;
    e.frameCount = 4;
    return e;
}

// Five element records are written but count is 4. The loader builds the sprite, emitter, ribbon
// and facing elements and skips the kind-7 record, which holds only raw bytes.
VfxFile Effect() {
    VfxFile f;
    f.duration = 1.0f;
    f.radius = 250.0f;
    VfxElement emitter = Sprite();
    emitter.kind = 4;
    emitter.emitter[0] = 5;
    VfxElement ribbon;
    ribbon.kind = 5;
    ribbon.texture = "trail.tga";
    ribbon.segments = 8;
    VfxElement facing = Sprite();
    facing.kind = 6;
    VfxElement other;
    other.kind = 7;
    other.raw = {1, 2, 3, 4};
    f.elements = {Sprite(), other, emitter, ribbon, facing};
    f.count = 4;
    // One track with two keys: type 256 at local time 0.5 and type 7 at 1.0, the effect's
    // duration. The event tests trace their timings from these two.
    f.tracks = {{{256, 1, 0, 0, 0.5f}, {7, 2, 0, 0, 1.0f}}};
    return f;
}

} // namespace

// Writes the textures and both user shaders the effect's elements ask for. It owns the VFX
// renderer, model manager, seeded random source and the effect under test, all built on the base
// fixture's renderer and locator.
class VFXSet : public WorldDeviceTest {
protected:
    void SetUp() override {
        WorldDeviceTest::SetUp();
        m_data.Write("sheet.tga", Tga(256, 256));
        m_data.Write("trail.tga", Tga(8, 8));
        m_data.Write("TFactorZ.ush", datagen::UserShaderWriter().NoBlend().Text());
        m_data.Write("TFactor.ush", datagen::UserShaderWriter().NoBlend().Text());
    }
    // The effect is freed first because it holds batches of m_vfx and models of m_models. Those
    // two are reset before the base fixture, since they were built on its renderer.
    void TearDown() override {
        m_fx.Free();
        m_vfx.reset();
        m_models.reset();
        WorldDeviceTest::TearDown();
    }

    // Rewrites fx.zpfx on every call and loads it into the same m_fx. The failure cases rely on a
    // load leaving no elements behind from the previous one.
    plat::HRESULT Load(const VfxFile& file) {
        const std::vector<uint8_t> bytes = datagen::WriteVfxFile(file);
        m_data.Write("fx.zpfx", std::string(bytes.begin(), bytes.end()));
        return m_fx.Load("fx.zpfx", m_locator, {m_vfx.get(), m_models.get(), &m_random});
    }

    // "limb.zms", untextured, and its animations "limb.zpl" ("rest", "bend").
    void WriteLimb() {
        datagen::ModelFileDesc limb = datagen::MakeLimbModel();
        // Each skin of the first material set drops its stage shader, textures and user shader, so
        // the model loads without any texture files.
        for (auto& skin : limb.materials[0]) {
            skin.stageShader = 0;
            skin.textures.clear();
            skin.userShader = "";
        }
        const std::vector<uint8_t> model = datagen::WriteModelFile(limb);
        m_data.Write("limb.zms", std::string(model.begin(), model.end()));
        const std::vector<uint8_t> anims = datagen::WriteAnimFile(datagen::MakeBendingLimb());
        m_data.Write("limb.zpa", std::string(anims.begin(), anims.end()));
        // The element names the list limb.zpl, which in turn names the animation file limb.zpa.
        const std::vector<uint8_t> list = datagen::WriteAnimList({"limb.zpa"});
        m_data.Write("limb.zpl", std::string(list.begin(), list.end()));
    }
    // Whether an item of the frame carries the effect shader with the colour as its texture factor.
    bool DrawnTinted(uint32_t colour) {
        bool tinted = false;
        // Must run between BeginFrame and EndFrame, after Render. It is true if any item in any
        // pass matches both the colour and the VFX renderer's TFactorZ shader.
        for (uint32_t p = 0; p < m_renderer->PassTable().PassCount(); ++p)
            for (const MeshItem* m : m_renderer->PassTable().Meshes(p))
                tinted |= m->item.textureFactor == colour && m->item.userShader == m_vfx->TFactorZShader();
        return tinted;
    }

    // The base class is constructed before these initialisers run, so m_renderer already exists
    // here.
    std::unique_ptr<CZPH_VFXRenderer> m_vfx = std::make_unique<CZPH_VFXRenderer>(m_renderer.get());
    std::unique_ptr<CZPH_ModelManager> m_models = std::make_unique<CZPH_ModelManager>(&m_locator, m_renderer.get());
    // A fixed seed keeps the emitter's random choices the same from run to run.
    RandomSource m_random{1};
    CZPH_VFX m_fx;
};

TEST_F(VFXSet, LoadsEveryBuiltKindAndRefusesWhatItCannotBuild) {
    ASSERT_EQ(Load(Effect()), plat::S_OK);
    ASSERT_EQ(m_fx.Elements().size(), 4u);
    // Index 1 is the emitter rather than the kind-7 record, because the unbuilt record leaves no
    // gap.
    EXPECT_EQ(m_fx.Elements()[1]->Kind(), 4u) << "the kind-7 record takes no place";
    EXPECT_FLOAT_EQ(m_fx.Radius(), 250.0f);
    EXPECT_FLOAT_EQ(m_fx.Duration(), 1.0f);

    struct Case { const char* what; std::function<void(VfxFile&)> change; };
    // Each case breaks one element or the header. The three model and path cases retype element 4,
    // the facing sprite, so every other element still loads first.
    const Case cases[] = {
        {"a missing sheet", [](VfxFile& f) { f.elements[0].texture = "none.tga"; }},
        {"a missing ribbon texture", [](VfxFile& f) { f.elements[3].texture = "none.tga"; }},
        {"a missing path", [](VfxFile& f) { f.elements[4].kind = 3; f.elements[4].path = "none.pth"; }},
        {"a missing model", [](VfxFile& f) { f.elements[4].kind = 1; f.elements[4].model = "none.zms"; }},
        {"a missing animated model", [](VfxFile& f) { f.elements[4].kind = 2; f.elements[4].model = "none.zms"; }},
        {"a malformed file", [](VfxFile& f) { f.count = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VfxFile f = Effect();
        c.change(f);
        EXPECT_EQ(Load(f), plat::E_FAIL);
        EXPECT_TRUE(m_fx.Elements().empty());
        // The case breaking a later element proves that sheet.tga, already loaded for element 0,
        // was given back when the load failed.
        EXPECT_EQ(Manager().Find("sheet.tga"), nullptr) << "everything given back";
        EXPECT_EQ(m_vfx->BatchCount(), 0u);
    }
    // A file that does not exist fails the same way.
    EXPECT_EQ(m_fx.Load("missing.zpfx", m_locator, {m_vfx.get(), m_models.get(), &m_random}), plat::E_FAIL);
}

// With duration 1 and a start at 10, local times are 0.5, 1.0, 1.25 and 1.5. Update reports 1 only
// once local time is strictly past 1.0.
TEST_F(VFXSet, OneShotsEndAndLoopsStartAgain) {
    struct Case { const char* what; uint32_t flags; };
    for (const Case& c : {Case{"one-shot", 0}, Case{"looping", CZPH_VFX::kLoops}}) {
        SCOPED_TRACE(c.what);
        VfxFile f = Effect();
        f.flags = c.flags;
        ASSERT_EQ(Load(f), plat::S_OK);
        m_fx.SetStartTime(10.0f);
        EXPECT_EQ(m_fx.Update(10.5f), 0);
        EXPECT_EQ(m_fx.Update(11.0f), 0) << "the end itself is not past it";
        EXPECT_EQ(m_fx.Update(11.25f), 1);
        // After 11.25 a loop has restarted at 11, so 11.5 is local 0.5 and still running; a
        // one-shot stays ended.
        EXPECT_EQ(m_fx.Update(11.5f), c.flags ? 0 : 1) << "a loop starts again at 11";
    }
}

TEST_F(VFXSet, KeyEventsGoToTheOwnerOrTheEngineWithTheMatrix) {
    RecordingHandler owner, sink;
    struct Case { const char* what; bool withOwner, withSink; bool toOwner, toSink; };
    const Case cases[] = {
        {"owner and sink: the owner", true, true, true, false},
        {"sink only", false, true, false, true},
        {"neither: nothing", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.heard.clear();
        sink.heard.clear();
        ASSERT_EQ(Load(Effect()), plat::S_OK);
        m_fx.SetOwner(c.withOwner ? &owner : nullptr);
        m_fx.SetEventSink(c.withSink ? &sink : nullptr);
        m_fx.SetStartTime(2.0f);
        // The start is 2.0. At 2.4 no key is due. At 2.6 the 0.5 key fires 0.1 late. At 3.0 the
        // key at 1.0 fires. Two records in all show that no key fires twice.
        m_fx.FireKeyEvents(2.4f);
        m_fx.FireKeyEvents(2.6f);
        m_fx.FireKeyEvents(3.0f);
        // Chooses the list that should hold the events; the other must stay empty. With neither
        // handler set, both lists are checked empty.
        const auto& heard = c.toOwner ? owner.heard : sink.heard;
        EXPECT_TRUE((c.toOwner ? sink : owner).heard.empty());
        if (!c.toOwner && !c.toSink) {
            EXPECT_TRUE(heard.empty());
            continue;
        }
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].type, 256u);
        EXPECT_NEAR(heard[0].elapsed, 0.1f, 1e-5f);
        EXPECT_EQ(heard[0].matrix, &m_fx.World()) << "an effect event happens where the effect is";
        EXPECT_EQ(heard[0].object, reinterpret_cast<void*>(CZPH_VFX::kEventFlags));
        EXPECT_EQ(heard[1].type, 7u);
        EXPECT_EQ(heard[1].matrix, nullptr);
        // The owner receives kEventFlags with both keys, while the sink receives a null object for
        // the type-7 key.
        EXPECT_EQ(heard[1].object, c.toOwner ? reinterpret_cast<void*>(CZPH_VFX::kEventFlags) : nullptr);
    }
}

TEST_F(VFXSet, BoneElementsFindTheirBoneByName) {
    VfxFile f = Effect();
    // Parent 9 is beyond the two bones given. Binding resolves the parent from the bone name
    // instead.
    f.elements[0].attachMode = 2;
    f.elements[0].parent = 9;
    f.elements[0].bone = "HAND";
    f.elements[4].kind = 3;
    f.elements[4].attachMode = 2;
    f.elements[4].parent = 9;
    f.elements[4].bone = "tail";
    ASSERT_EQ(Load(f), plat::S_OK);
    CZPH_Bone bones[2];
    bones[0].world.MakeTranslationXYZ(5, 0, 0);
    bones[1].world.MakeTranslationXYZ(0, 7, 0);
    bones[0].name = "root";
    bones[1].name = "hand";
    m_fx.BindToModel(bones, 2);
    // HAND matches the bone named hand, so the name lookup ignores case.
    EXPECT_EQ(m_fx.Elements()[0]->Parent(), 1);
    // File element 4 is loaded element 3, since the kind-7 record was dropped.
    EXPECT_EQ(m_fx.Elements()[3]->Parent(), 0) << "no such bone: the repaired index";
    m_fx.SetStartTime(0.0f);
    m_fx.Update(0.1f);
    // The translation row of each element's world matrix follows its bone: y 7 from bone 1 and x 5
    // from bone 0.
    EXPECT_FLOAT_EQ(m_fx.Elements()[0]->World().m[3][1], 7.0f);
    EXPECT_FLOAT_EQ(m_fx.Elements()[3]->World().m[3][0], 5.0f);
}

TEST_F(VFXSet, RestartSilencesUntilStartedAgain) {
    VfxFile f = Effect();
    // Only the sprite remains, so the batch it shares is the only one drawn into.
    f.elements.resize(1);
    f.count = 1;
    ASSERT_EQ(Load(f), plat::S_OK);
    // Asks for the sprite's own batch by the same texture, frame size and frame count. The
    // reference it takes is given back at the end of the test.
    auto* batch = m_vfx->GetBatch("sheet.tga", "", 64, 4, 0);
    struct Step { const char* what; bool restart, start; int32_t drawn; };
    const Step steps[] = {{"playing", false, true, 1}, {"silenced", true, false, 0}, {"started again", false, true, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.restart) m_fx.Restart();
        if (s.start) m_fx.SetStartTime(0.0f);
        m_fx.Update(0.1f);
        // Counts are reset before each Render, so Count reflects that step alone.
        m_vfx->ResetParticleCounts();
        m_fx.Render(0);
        EXPECT_EQ(batch->Count(), s.drawn);
    }
    m_vfx->ReleaseBatch(batch);
}

TEST_F(VFXSet, ModelElementsDrawTintedWithTheEffectShader) {
    WriteLimb();
    // TFactorZShader only exists after LoadShaders; DrawnTinted compares against it.
    m_vfx->LoadShaders();
    VfxFile f = Effect();
    f.elements = {VfxElement{}};
    f.elements[0].kind = 1;
    f.elements[0].model = "models\\limb.zms";
    // One colour key at time 0; at local 0.1 it gives 0xFFFF0000, which the drawn item must carry
    // as its texture factor.
    f.elements[0].keys = {datagen::VfxColourKey(0, 0, 1, 1, 0, 0)};
    f.count = 1;
    ASSERT_EQ(Load(f), plat::S_OK);
    m_fx.SetStartTime(0.0f);
    m_fx.Update(0.1f);
    m_renderer->BeginFrame(0xFF000000, 0);
    m_fx.Render(0);
    EXPECT_GE(m_renderer->MeshItemCount(), 1u);
    EXPECT_TRUE(DrawnTinted(0xFFFF0000u));
    // Render sets the tint and shader only for its own items and resets the renderer's context
    // afterwards.
    EXPECT_EQ(m_renderer->Context().userShader, nullptr) << "the context is put back";
    EXPECT_EQ(m_renderer->Context().textureFactor, 0u);
    m_renderer->EndFrame(0.0f);
    m_vfx->ReleaseShaders();
}

// An animated model element plays its key's animation from the key's offset, posed in its own space and
// drawn tinted under the element's matrix; hidden it stands still; a copy has its own instance.
TEST_F(VFXSet, AnimatedModelElementsPlayTheirKeysAnimation) {
    WriteLimb();
    m_vfx->LoadShaders();
    VfxFile f = Effect();
    f.elements = {VfxElement{}};
    VfxElement& e = f.elements[0];
    e.kind = 2;
    e.model = "models\\limb.zms";
    e.animationSet = "limb.zpl";
    e.local = datagen::SceneIdentity(0, 0, 7);
    // The first key, at 0, selects animation 1 with offset 0.125 and a green tint. The second, at
    // 0.5, selects animation 0 and hides the element.
    e.keys = {datagen::VfxAnimKey(0, 0, 1, 1, 0, 1, 0, 0.125f), datagen::VfxAnimKey(0.5f, 1, 1, 0, 0, 1, 0, 0.0f)};
    f.count = 1;
    ASSERT_EQ(Load(f), plat::S_OK);
    const auto& anim = static_cast<const CZPH_VFXAnimModelElement&>(*m_fx.Elements()[0]);
    ASSERT_NE(anim.Instance(), nullptr);
    m_fx.SetStartTime(0.0f);
    m_fx.Update(0.1f);
    // A reference into the instance's play state, kept across updates so later checks read its
    // current values. PlayState needs a non-const instance.
    const CZPH_AnimChannel& playing = const_cast<CZPH_AnimInstance*>(anim.Instance())->PlayState().channel0;
    ASSERT_NE(playing.animations, nullptr) << "the key's animation started";
    EXPECT_EQ(playing.animation, 1);
    EXPECT_FLOAT_EQ(anim.AnimationOffset(), 0.125f);
    EXPECT_EQ(anim.Colour(), 0xFF00FF00u);
    EXPECT_FLOAT_EQ(anim.World().m[3][2], 7.0f);
    // The local z 7 reaches the element's matrix but not the instance's root, which is applied
    // only when drawn.
    EXPECT_FLOAT_EQ(anim.Instance()->RootMatrix().m[3][2], 0.0f) << "posed in its own space";
    m_renderer->BeginFrame(0xFF000000, 0);
    m_fx.Render(0);
    EXPECT_TRUE(DrawnTinted(0xFF00FF00u));
    EXPECT_EQ(m_renderer->Context().userShader, nullptr) << "the context is put back";
    m_renderer->EndFrame(0.0f);

    CZPH_VFX copy;
    ASSERT_EQ(copy.CopyFrom(m_fx), plat::S_OK);
    const auto& twin = static_cast<const CZPH_VFXAnimModelElement&>(*copy.Elements()[0]);
    // CopyFrom gives the copy its own animation instance while keeping colour and offset. The copy
    // is freed before the original plays on.
    EXPECT_NE(twin.Instance(), anim.Instance()) << "an instance of its own";
    EXPECT_EQ(twin.Colour(), anim.Colour());
    EXPECT_FLOAT_EQ(twin.AnimationOffset(), 0.125f);
    copy.Free();

    // Local 0.6 is past the second key, which hides the element and starts animation 0 at 0.6.
    m_fx.Update(0.6f);
    EXPECT_TRUE(anim.Hidden());
    const float time = playing.time;
    m_fx.Update(0.7f);
    EXPECT_FLOAT_EQ(playing.time, time) << "a hidden element does not advance its animation";
    const CZPH_AnimPlayState& state = const_cast<CZPH_AnimInstance*>(anim.Instance())->PlayState();
    EXPECT_EQ(playing.animation, 0) << "the later key's animation";
    EXPECT_FLOAT_EQ(state.startTime, 0.6f) << "started once, when the key changed it";
    // A new start at 1.0 makes Update(1.0) local time 0, so the first key applies again and starts
    // its animation at 0.
    m_fx.SetStartTime(1.0f);
    m_fx.Update(1.0f);
    EXPECT_EQ(playing.animation, 1);
    EXPECT_FLOAT_EQ(state.startTime, 0.0f) << "the first key's animation again from local time 0";
    m_vfx->ReleaseShaders();

    // e refers into f.elements, so this change reaches the next written file.
    e.animationSet = "none.zpl";
    EXPECT_EQ(Load(f), plat::E_FAIL) << "a missing animation set";
    int32_t inUse = 0, idle = 0, instances = 0, sets = 0, paths = 0;
    m_models->GetCounts(inUse, idle, instances, sets, paths);
    // The failed load leaves the model manager with no animation instances.
    EXPECT_EQ(instances, 0) << "everything given back";
}

// The sample data's effects load, each with what it names.
TEST_F(VFXSet, TheSampleEffectsLoad) {
    ASSERT_TRUE(datagen::WriteSampleData(m_data.Path()));
    // The client's search paths reach the sample set's shader folder.
    m_locator.AddSearchDir(m_data.Unix("Shaders").c_str());
    for (const char* name : {"sprite.vfx", "burst.vfx", "smoke.vfx", "trail.vfx", "halo.vfx", "glint.vfx"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(m_fx.Load(name, m_locator, {m_vfx.get(), m_models.get(), &m_random}), plat::S_OK);
        EXPECT_EQ(m_fx.Elements().size(), 1u);
        m_fx.SetStartTime(0.0f);
        // About twenty updates over two seconds of local time, with each effect reset to start at
        // 0.
        for (float t = 0.0f; t < 2.0f; t += 0.1f) m_fx.Update(t);
    }
    // The shader is found under the folder the search path added. The reference Get takes is
    // balanced by Release.
    CZPH_UserShader* shader = m_renderer->UserShaders().Get("Shaders\\TFactorZ.ush");
    EXPECT_NE(shader, nullptr);
    m_renderer->UserShaders().Release(shader);
}

// A copy of a live effect shares its batches, stands where it stands and plays on after the original is gone.
TEST_F(VFXSet, CopiesShareResourcesAndKeepTheState) {
    VfxFile f = Effect();
    f.flags = CZPH_VFX::kLoops;
    ASSERT_EQ(Load(f), plat::S_OK);
    RecordingHandler sink;
    m_fx.SetEventSink(&sink);
    m_fx.SetWorld([] { Matrix4 m(true); m.MakeTranslationXYZ(3, 4, 5); return m; }());
    m_fx.SetStartTime(1.0f);
    // Local time 0.2: before the first key and with the world set, so the copy inherits a placed,
    // running effect.
    m_fx.Update(1.2f);
    const size_t batches = m_vfx->BatchCount();
    CZPH_VFX copy;
    ASSERT_EQ(copy.CopyFrom(m_fx), plat::S_OK);
    // The copy takes no new batches; it shares the original's.
    EXPECT_EQ(m_vfx->BatchCount(), batches) << "the same batches";
    ASSERT_EQ(copy.Elements().size(), m_fx.Elements().size());
    for (size_t i = 0; i < copy.Elements().size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(copy.Elements()[i]->Kind(), m_fx.Elements()[i]->Kind());
        EXPECT_FLOAT_EQ(copy.Elements()[i]->World().m[3][1], m_fx.Elements()[i]->World().m[3][1]);
    }
    EXPECT_FLOAT_EQ(copy.FirstStart(), 1.0f);
    EXPECT_FLOAT_EQ(copy.World().m[3][2], 5.0f);
    EXPECT_EQ(copy.Flags(), m_fx.Flags());
    m_fx.Free();
    EXPECT_EQ(m_vfx->BatchCount(), batches) << "kept alive by the copy";
    // Local 0.6 passes only the 0.5 key, so the copy fires that key once with its own matrix.
    copy.FireKeyEvents(1.6f);
    ASSERT_EQ(sink.heard.size(), 1u) << "the copy fires the events it was given";
    EXPECT_EQ(sink.heard[0].matrix, &copy.World());
    // Local 1.1 is past the end; even a looping effect reports it on this update.
    EXPECT_EQ(copy.Update(2.1f), 1);
    copy.Free();
    // Freeing the last holder gives back every batch.
    EXPECT_EQ(m_vfx->BatchCount(), 0u);
}
