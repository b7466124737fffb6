/*
 * Tests the character manager that hands out PC, NPC and own-character (MPC) handles. It covers
 * the files each load reads, the progress and error lines it prints, and the caches that released
 * handles go into and come back from. It also covers clones of active numbers, appearance changes
 * that fall back on failure, entity placement and scene calls, precaching, and the registry's side
 * of removal. ManagerWorld's TakeLines returns the lines printed since its last call, each
 * followed by '|', which is why many tests call it once to drop earlier output. The locator's load
 * counter shows whether a step read any file.
 */
#include "ManagerFixtures.h"
#include "MoveFixtures.h"
#include "tools/datagen/DefinitionListWriters.h"
#include "tools/datagen/UsageHistoryWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

using namespace charfix;
using Set = datagen::CharacterDataSet;

namespace {

class CharacterManager : public ::testing::Test {
protected:
    // The last argument decides whether the entity goes into the scene: with 1 the scene records
    // an insert, with 0 it records nothing.
    CHandle* PC(uint32_t n, int32_t add = 0) { return world.manager.LoadPC(n, identity, add); }
    CHandle* NPC(uint32_t n, int32_t add = 0) { return world.manager.LoadNPC(n, identity, add); }
    // A null part or an instance without a name gives "", so a failed comparison prints instead of
    // crashing.
    std::string ModelOf(const CZPH_AnimInstance* part) const {
        const char* name = part ? world.models.GetInstanceName(part) : nullptr;
        return name ? name : "";
    }
    CharacterCounts Count() const { return CountOf(world.manager); }
    // Adding the '|' separator makes the match end where a printed line ends, so a shorter line
    // that only begins with `line` does not match.
    bool Printed(const std::string& lines, const std::string& line) const {
        return lines.find(line + "|") != std::string::npos;
    }

    ManagerWorld world;
    Matrix4 identity{true};
};

} // namespace

TEST_F(CharacterManager, APCLoadsItsPartsPrintsEachStepAndStartsInIdle) {
    world.engine.time = 4.0f;
    // Going by the printed names, this number's second, third and fourth fields pick head 1, body
    // 1 and hair 0 of type 0.
    CHandle* h = PC(Appearance(0, 1, 1, 0, 1, 1, 1), 1);
    ASSERT_NE(h, nullptr);
    const uint32_t n = Appearance(0, 1, 1, 0, 1, 1, 1);
    EXPECT_EQ(world.TakeLines(), "Loading PC (" + std::to_string(n) + ")...|\tLoading PC Model (body1.zpm)|"
                                 "\tLoading Hair Model (hair0.zpm)|\tLoading Head Model (head1.zpm)|"
                                 "\tLoading Anim (char.zpa)|\tLoading Action And Anim (char.txt, charoff.txt)|"
                                 "\tLoading VAD (setup1.vad)|Done!\n|");
    auto& pc = *static_cast<CZPH_CharWithAttachments*>(h->character);
    EXPECT_EQ(h->kind, CHandle::kPC);
    EXPECT_EQ(h->id, n);
    EXPECT_EQ(ModelOf(pc.Model), "body1.zpm");
    EXPECT_EQ(ModelOf(pc.Head), "head1.zpm");
    EXPECT_EQ(ModelOf(pc.Hair), "hair0.zpm");
    EXPECT_EQ(pc.Model->CurrentSet(), 1);
    EXPECT_EQ(pc.Head->CurrentSet(), 1);
    EXPECT_EQ(pc.Hair->CurrentSet(), 1);
    EXPECT_EQ(pc.CurrentMode, 0);
    EXPECT_EQ(pc.CurrentAction, 0);
    // The animation clock starts at zero, with its last time taken from the engine time of the
    // load.
    EXPECT_FLOAT_EQ(pc.AnimTimer.time, 0.0f);
    EXPECT_FLOAT_EQ(pc.AnimTimer.lastTime, 4.0f);
    EXPECT_EQ(pc.MessManager, &world.engine.sink);
    // A single insert, because the load was asked into the scene and the scene is loaded.
    ASSERT_EQ(world.scene.calls.size(), 1u);
    EXPECT_EQ(world.scene.calls[0].what, "insert");
    EXPECT_EQ(world.scene.calls[0].entity, &h->entity);
    const CharacterCounts c = Count();
    EXPECT_EQ(c.pcs, 1);
    EXPECT_EQ(world.manager.FindActivePC(n), h);
    EXPECT_EQ(world.manager.FindActivePCOfType(0), h);
    EXPECT_EQ(world.manager.FindActivePCOfType(1), nullptr);
}

TEST_F(CharacterManager, PlacementSizesTheEntityByAnimationOneAndDoublesItsRadius) {
    Matrix4 at;
    at.RotationY(1.5707964f);
    at.m[3][0] = 100.0f;
    at.m[3][1] = 5.0f;
    at.m[3][2] = -40.0f;
    CHandle* h = world.manager.LoadNPC(0, at, 0);
    ASSERT_NE(h, nullptr);
    const CZPH_CharEntity& e = h->entity;
    EXPECT_EQ(e.kind, CZPH_CharEntity::kCharacterKind);
    EXPECT_EQ(e.owner, h);
    EXPECT_EQ(e.character, h->character);
    // Animation 1's box of the data set: half extents (2, 3, 4).
    EXPECT_FLOAT_EQ(e.halfExtents.x, 2.0f);
    EXPECT_FLOAT_EQ(e.halfExtents.z, 4.0f);
    // The radius is the largest half extent times 1.7, doubled at placement: 4 * 1.7 * 2 = 13.6.
    EXPECT_FLOAT_EQ(e.radius, 4.0f * 1.7f * 2.0f);
    const float* own = h->character->Model->BoxCentre();
    Vector3 expected;
    Vector3TransformPoint(expected, at, Vector3(own[0], own[1], own[2]));
    EXPECT_NEAR(e.centre.x, expected.x, 1e-4f);
    EXPECT_NEAR(e.centre.y, expected.y, 1e-4f);
    EXPECT_NEAR(e.centre.z, expected.z, 1e-4f);
    Matrix4 product;
    // World times its inverse must come back to the identity; its translation row is checked.
    MatrixMultiply(product, e.world, e.inverseWorld);
    EXPECT_NEAR(product.m[3][0], 0.0f, 1e-4f);
    EXPECT_EQ(h->character->Matrix.m[3][0], 100.0f);
    EXPECT_TRUE(world.scene.calls.empty()) << "not asked into the scene";
}

TEST_F(CharacterManager, ACharacterGoesOnlyIntoALoadedScene) {
    // The first load finds a scene that is not loaded and the second finds none, so neither makes
    // a scene call.
    world.scene.SetLoaded(0);
    ASSERT_NE(PC(Appearance(0, 0, 0), 1), nullptr);
    world.engine.scene = nullptr;
    ASSERT_NE(NPC(1, 1), nullptr);
    EXPECT_TRUE(world.scene.calls.empty());
}

TEST_F(CharacterManager, ACachedPCComesBackWithoutReadingAFile) {
    const uint32_t n = Appearance(0, 0, 1);
    CHandle* h = PC(n, 1);
    ASSERT_NE(h, nullptr);
    // Releasing with 1 files the handle into the PC cache instead of destroying it.
    world.manager.ReleaseHandle(h, 1);
    EXPECT_EQ(Count().pcCache, 1);
    world.TakeLines();
    const int32_t loads = world.locator.loads;
    // The same handle pointer comes back with no file read, and only the opening and "Done!" lines
    // are printed.
    EXPECT_EQ(PC(n), h);
    EXPECT_EQ(world.locator.loads, loads);
    EXPECT_EQ(world.TakeLines(), "Loading PC (" + std::to_string(n) + ")...|Done!\n|");
    EXPECT_EQ(Count().pcCache, 0);
    EXPECT_EQ(Count().pcs, 1);
}

TEST_F(CharacterManager, ASecondHandleOfAnActiveNumberIsClonedAndOneOfAnActiveTypeCopiesTheActions) {
    const uint32_t n = Appearance(0, 0, 0);
    CHandle* first = PC(n);
    ASSERT_NE(first, nullptr);
    world.TakeLines();
    // A second handle of an active number is a clone: a new handle and a new model instance,
    // reading only its setup file.
    CHandle* second = PC(n);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_NE(second->character->Model, first->character->Model);
    EXPECT_EQ(world.TakeLines(), "Loading PC (0)...|\tLoading VAD (setup0.vad)|Done!\n|");
    EXPECT_NE(static_cast<CZPH_CharWithAttachments*>(second->character)->Head, nullptr);

    // Another number of type 0 reads its own parts but copies the first's modes and offsets, so no
    // action line is printed.
    CHandle* sameType = PC(Appearance(0, 1, 1));
    ASSERT_NE(sameType, nullptr);
    const std::string lines = world.TakeLines();
    EXPECT_EQ(lines.find("Loading Action"), std::string::npos) << lines;
    EXPECT_EQ(sameType->character->ModeCount, first->character->ModeCount);
    EXPECT_EQ(sameType->character->AnimInfo.size(), first->character->AnimInfo.size());
    EXPECT_FLOAT_EQ(sameType->character->AnimInfo[2].z, 300.0f);
}

TEST_F(CharacterManager, PCPartsPastTheirListsFallBackOrFail) {
    struct Case {
        const char* what;
        uint32_t number;
        bool loaded;
        std::vector<std::string> printed;                  // among the lines
        std::vector<std::string> absent;
    };
    // A part index past its list prints an empty file name and an error line, then falls back to
    // index 0. "NOHAIR" is taken silently, and a missing setup file fails the whole load.
    const Case cases[] = {
        {"body past the count shows body 0", Appearance(0, 0, 5), true,
         {"\tLoading PC Model ()", "\nERROR:: BodyCount (2) < Index (5) defaulting to 0\n", "\tLoading VAD (setup0.vad)"},
         {}},
        {"hair past the count", Appearance(0, 0, 0, 3), true,
         {"\tLoading Hair Model ()", "\nERROR:: HairCount (1) < Index (3) defaulting to 0\n"}, {"Hair File"}},
        {"head past the count", Appearance(0, 9, 0), true,
         {"\nERROR:: HeadCount (2) < Index (9) defaulting to 0\n"}, {"Head File"}},
        {"NOHAIR is silent", Appearance(1, 0, 0), true, {"\tLoading Hair Model (NOHAIR)"}, {"Hair File", "HairCount"}},
        {"a body without setup fails with its line", Appearance(1, 0, 1), false,
         {"\tLoading VAD ()", "\nERROR:: Cannot Load PC Setup File (ID=16385)!\n"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHandle* h = PC(c.number);
        EXPECT_EQ(h != nullptr, c.loaded);
        const std::string lines = world.TakeLines();
        for (const std::string& line : c.printed) EXPECT_TRUE(Printed(lines, line)) << lines;
        for (const std::string& part : c.absent) EXPECT_EQ(lines.find(part), std::string::npos) << lines;
        if (h) {
            // The NOHAIR case is type 1, whose body 0 is body1.zpm; every other case shows
            // body0.zpm.
            EXPECT_EQ(ModelOf(h->character->Model), c.number == Appearance(1, 0, 0) ? "body1.zpm" : "body0.zpm");
            // Destroying every active handle lets each case start with none, which the count after
            // the loop confirms.
            world.manager.DestroyAll(0);
        }
    }
    EXPECT_EQ(Count().pcs, 0);
}

TEST_F(CharacterManager, NPCsLoadFromTheirEntryAndFailWithTheirLine) {
    struct Case {
        const char* what;
        uint32_t number;
        bool loaded;
        std::string last;                                  // the last line printed
    };
    // Each failure ends the printed lines with its own error, and the plain load ends with
    // "Done!\n".
    const Case cases[] = {
        {"plain", 3, true, "Done!\n"},
        {"number past the list", Set::kNpcCount, false, "\nERROR:: Invalide ID!\n"},
        {"missing model", Set::kMissingModelNpc, false, "\nERROR:: Cannot Load NPC Mesh File (ID=37)!\n"},
        {"missing setup", Set::kMissingSetupNpc, false, "\nERROR:: Cannot Load NPC Setup File (ID=38)!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.engine.lines.clear();
        EXPECT_EQ(NPC(c.number) != nullptr, c.loaded);
        ASSERT_FALSE(world.engine.lines.empty());
        EXPECT_EQ(world.engine.lines.back(), c.last);
    }
    world.engine.lines.clear();
    CHandle* skinned = NPC(Set::kSkinnedNpc);
    ASSERT_NE(skinned, nullptr);
    EXPECT_EQ(skinned->character->Model->CurrentSet(), 1);
    EXPECT_EQ(world.TakeLines(), "Loading NPC (39)...|\tLoading Model (body0.zpm)|\tLoading Anim (char.zpa)|"
                                 "\tLoading Action and Anim List (char.txt, charoff.txt)|\tLoading VAD (setup0.vad)|"
                                 "Done!\n|");
    // The usage history counts each requested number once, even the number past the list that
    // failed to load.
    EXPECT_EQ(world.engine.history.Count(Set::kSkinnedNpc), 1u);
    EXPECT_EQ(world.engine.history.Count(Set::kNpcCount), 1u);
    EXPECT_EQ(Count().npcs, 2);
    EXPECT_EQ(world.manager.FindActiveNPC(Set::kSkinnedNpc), skinned);
}

TEST_F(CharacterManager, NPCWeaponsAttachOrOnlyPrint) {
    struct Case {
        const char* what;
        uint32_t number;
        int32_t attachments;
        std::string line;                                  // the line after "Done!\n", or none
    };
    // A weapon without a mesh name and one past the item list each print an error after "Done!"
    // and attach nothing.
    const Case cases[] = {
        {"sword", Set::kArmedNpc, 1, ""},
        {"item without mesh", Set::kNamelessWeaponNpc, 0,
         "\nERROR:: Cannot Load NPC Weapon (ID=2> 3) for 35 as MeshName=NULL!\n"},
        {"item past the list", Set::kUnlistedWeaponNpc, 0, "\nERROR:: Cannot Load NPC Weapon (ID=7> 3) for 36!\n"},
        {"no weapon", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.engine.lines.clear();
        CHandle* h = NPC(c.number);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->character->AttachmentList.GetCount(), c.attachments);
        EXPECT_EQ(world.engine.lines.back(), c.line.empty() ? "Done!\n" : c.line);
        world.manager.ReleaseHandle(h, 0);
        // The handle is released with 0 and its pointer is still read here, so release keeps the
        // handle alive while emptying its attachment list.
        EXPECT_EQ(h->character->AttachmentList.GetCount(), 0) << "released handles drop their attachments";
    }
    // NPC numbers 1 to 3 were released with 0 and stay cached, so the armed NPC comes back cached
    // and attaches its weapon again.
    CHandle* again = NPC(Set::kArmedNpc);
    EXPECT_EQ(again->character->AttachmentList.GetCount(), 1) << "a cached NPC takes its weapon again";
}

TEST_F(CharacterManager, TheThirtyFirstReleasedNPCDestroysTheOldest) {
    std::vector<CHandle*> handles;
    // Handles for 31 NPCs, numbers 0 to 30, are all active before any is released.
    for (uint32_t n = 0; n <= 30; ++n) handles.push_back(NPC(n));
    for (CHandle* h : handles) world.manager.ReleaseHandle(h, 1);
    // The cache holds 30 handles; releasing the 31st destroyed the one released first.
    EXPECT_EQ(Count().npcCache, 30);
    EXPECT_EQ(Count().npcs, 0);
    const int32_t loads = world.locator.loads;
    EXPECT_EQ(NPC(1), handles[1]) << "the second released is still cached";
    EXPECT_EQ(world.locator.loads, loads);
    ASSERT_NE(NPC(0), nullptr);
    EXPECT_GT(world.locator.loads, loads) << "the first released was destroyed";
    // NPC 1 left the cache and NPC 0 was loaded fresh, so 30 - 1 = 29 remain cached.
    EXPECT_EQ(Count().npcCache, 29);
}

TEST_F(CharacterManager, OwnCharactersAreNeverCachedAndFailQuietlyOnIndicesPastTheLists) {
    const uint32_t n = Appearance(0, 1, 0);
    CHandle* own = world.manager.LoadMPC(n, identity, 1);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->kind, CHandle::kMPC);
    // An own character's entity is flagged not pickable, and it is not counted among the active
    // PCs.
    EXPECT_NE(own->entity.flags & kEntityNotPickable, 0u);
    EXPECT_EQ(own->character->CurrentAction, -1) << "the first update starts action 0";
    EXPECT_EQ(own->character->OwnCharacter, 1);
    EXPECT_EQ(Count().pcs, 0);
    // Removing an own character destroys it: nothing enters the PC cache, and the scene gets its
    // remove after the insert.
    world.manager.RemoveHandle(own);
    EXPECT_EQ(Count().pcCache, 0);
    ASSERT_EQ(world.scene.calls.size(), 2u);
    EXPECT_EQ(world.scene.calls[1].what, "remove");

    world.TakeLines();
    // A bad body index, a bad head index and a body without setup each return null after printing
    // only the opening line.
    for (uint32_t bad : {Appearance(0, 0, 5), Appearance(0, 5, 0), Appearance(1, 0, 1)}) {
        EXPECT_EQ(world.manager.LoadMPC(bad, identity, 0), nullptr);
        EXPECT_EQ(world.TakeLines(), "Loading MPC (" + std::to_string(bad) + ")...|");
    }
}

TEST_F(CharacterManager, AnOwnCharacterOfACachedNumberCopiesItAndLeavesItCached) {
    const uint32_t n = Appearance(0, 1, 1);
    CHandle* pc = PC(n);
    world.manager.ReleaseHandle(pc, 0);
    world.TakeLines();
    // The own character copies the cached PC and reads only its setup; the cached handle stays in
    // the cache and is still handed out by PC(n).
    CHandle* own = world.manager.LoadMPC(n, identity, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(world.TakeLines(), "Loading MPC (" + std::to_string(n) + ")...|\tLoading VAD (setup1.vad)|Done!\n|");
    EXPECT_EQ(Count().pcCache, 1);
    EXPECT_EQ(PC(n), pc);
}

TEST_F(CharacterManager, ReleasingAHandleNotHandedOutPrintsBothLinesAndChangesNothing) {
    const uint32_t n = Appearance(0, 0, 1);
    CHandle* h = PC(n);
    world.manager.ReleaseHandle(h, 1);
    world.TakeLines();
    world.scene.calls.clear();
    // A handle that is already cached is not an active one: a second release prints two error
    // lines, makes no scene call and leaves the cache as it was.
    world.manager.ReleaseHandle(h, 1);
    EXPECT_EQ(world.TakeLines(), "ERROR:: Trying to delete pCHandle not in list!\n|ERROR:: \t Type = 0, ID = " +
                                     std::to_string(n) + "|");
    EXPECT_TRUE(world.scene.calls.empty());
    EXPECT_EQ(Count().pcCache, 1);
}

TEST_F(CharacterManager, ChangingTheAppearance) {
    const uint32_t n = Appearance(0, 0, 0);
    CHandle* h = PC(n);
    auto& pc = *static_cast<CZPH_CharWithAttachments*>(h->character);
    world.TakeLines();
    const int32_t loads = world.locator.loads;
    // Asking for the number the handle already has succeeds without reading a file.
    EXPECT_EQ(world.manager.ChangePCAppearance(h, n), plat::S_OK);
    EXPECT_EQ(world.locator.loads, loads);
    EXPECT_EQ(world.manager.ChangePCAppearance(nullptr, n), plat::E_FAIL);

    // Type 1 has no head 1: the old head and the old body come back and the call fails.
    EXPECT_EQ(world.manager.ChangePCAppearance(h, Appearance(1, 1, 0)), plat::E_FAIL);
    // A failed change prints one error line naming the requested number, and the handle keeps its
    // old id.
    EXPECT_EQ(world.TakeLines(), "\nERROR:: Cannot Load PC Head File (ID=" + std::to_string(Appearance(1, 1, 0)) + ")!\n|");
    EXPECT_EQ(ModelOf(pc.Head), "head0.zpm");
    EXPECT_EQ(ModelOf(pc.Model), "body0.zpm") << "not type 1's body 0";
    EXPECT_EQ(h->entity.model, pc.Model);
    EXPECT_EQ(h->id, n);

    // Type 0 has no body 5: the old body is loaded again, as a new instance that the entity is picked by.
    EXPECT_EQ(world.manager.ChangePCAppearance(h, Appearance(0, 0, 5)), plat::E_FAIL);
    // A missing body is reported with the body mesh line; the old body is read back as a new
    // instance, and the entity is pointed at it.
    EXPECT_EQ(world.TakeLines(), "\nERROR:: Cannot Load PC Body Mesh File (ID=" + std::to_string(Appearance(0, 0, 5)) +
                                     ")!\n|");
    EXPECT_EQ(ModelOf(pc.Model), "body0.zpm");
    EXPECT_EQ(h->entity.model, pc.Model);
    EXPECT_EQ(h->id, n);

    const uint32_t next = Appearance(0, 1, 1, 0, 1, 1, 0);
    EXPECT_EQ(world.manager.ChangePCAppearance(h, next), plat::S_OK);
    // A successful change prints nothing and takes the new number as the handle's id.
    EXPECT_EQ(world.TakeLines(), "");
    EXPECT_EQ(h->id, next);
    EXPECT_EQ(ModelOf(pc.Model), "body1.zpm");
    EXPECT_EQ(h->entity.model, pc.Model);
    EXPECT_EQ(ModelOf(pc.Head), "head1.zpm");
    EXPECT_EQ(pc.Model->CurrentSet(), 1);
    // The new body plays set 1 on the character's own skeleton set.
    EXPECT_EQ(pc.Model->AnimSet(), pc.Skeleton);

    // Type 1's body 1 has no setup: the old body, head, skins and setup are read again.
    EXPECT_EQ(world.manager.ChangePCAppearance(h, Appearance(1, 0, 1)), plat::E_FAIL);
    // This failure comes only after the new body has been tried, so the old body, head, skins and
    // setup are all read back.
    EXPECT_TRUE(Printed(world.TakeLines(), "\nERROR:: Cannot Load PC Setup File (ID=16385)!\n"));
    EXPECT_EQ(h->id, next);
    EXPECT_EQ(ModelOf(pc.Model), "body1.zpm");
    EXPECT_EQ(h->entity.model, pc.Model);
    EXPECT_EQ(ModelOf(pc.Head), "head1.zpm");
    EXPECT_EQ(pc.Model->CurrentSet(), 1);
    EXPECT_EQ(pc.Model->AnimSet(), pc.Skeleton);
    // The box count matches the animations of the old setup, which shows it was read again.
    EXPECT_EQ(pc.Model->AnimData().AnimBoxes().size(), static_cast<size_t>(datagen::CharacterDataSet::kAnimations))
        << "the old setup's boxes";
}

// A second active copy of a number whose body is past the list is a copy of the first, which fell back to
// body 0, and reads body 0's setup as the first did.
TEST_F(CharacterManager, ASecondCopyOfABodyPastTheListReadsBodyZerosSetup) {
    // The first copy falls back to body 0, and the second, a clone, reads body 0's setup too.
    const uint32_t n = Appearance(0, 0, 5);
    CHandle* first = PC(n);
    ASSERT_NE(first, nullptr);
    world.TakeLines();
    CHandle* second = PC(n);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(Printed(world.TakeLines(), "\tLoading VAD (setup0.vad)"));
    EXPECT_EQ(ModelOf(second->character->Model), "body0.zpm");
    EXPECT_EQ(Count().pcs, 2);
}

// The character reads its setup's bone positions, bind matrices and boxes; the per-animation matrices are
// the content tools' and are not read.
TEST_F(CharacterManager, ASetupLoadLeavesThePerAnimationMatrices) {
    // A setup whose file holds a box and an identity matrix for every animation.
    datagen::AnimDataDesc data;
    data.boneCount = 3;
    data.animationCount = datagen::CharacterDataSet::kAnimations;
    data.boxes.assign(data.animationCount, {datagen::Vec3{0.0f, 1.0f, 0.0f}, datagen::Vec3{1.0f, 1.0f, 1.0f}});
    data.matrices.assign(data.animationCount, datagen::IdentityMatrix());
    world.folder.Write("matrices.vad", datagen::WriteAnimData(data));
    CHandle* h = PC(Appearance(0, 0, 0));
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->character->LoadAnimData("matrices.vad"), plat::S_OK);
    EXPECT_EQ(h->character->Model->AnimData().AnimBoxes().size(), static_cast<size_t>(data.animationCount));
    // Boxes are kept for every animation, while the matrix list stays empty.
    EXPECT_TRUE(h->character->Model->AnimData().Matrices().empty());
}

// The registry's side: a handle that is not active prints both lines, reading kind and number only from a
// handle the caches hold.
TEST_F(CharacterManager, RemovingAHandleThatIsNotActivePrintsBothLines) {
    // The handle is released with 1 into the cache before the registry is asked to remove it.
    const uint32_t n = Appearance(0, 0, 1);
    CHandle* cached = PC(n);
    world.manager.ReleaseHandle(cached, 1);
    CHandlePC stranger;
    struct Case { const char* what; CHandleBase* handle; std::string second; };
    // A cached handle prints its own type and number, while a handle never handed out and a null
    // handle both print type 0 and number 0.
    const Case cases[] = {
        {"cached", cached, "ERROR:: \t Type = 0, ID = " + std::to_string(n)},
        {"never handed out", &stranger, "ERROR:: \t Type = 0, ID = 0"},
        {"null", nullptr, "ERROR:: \t Type = 0, ID = 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.TakeLines();
        static_cast<CZPH_RegistryCharacters&>(world.manager).RemoveHandle(c.handle);
        EXPECT_EQ(world.TakeLines(), "ERROR:: Trying to delete pCHandle not in list!\n|" + c.second + "|");
    }
    EXPECT_EQ(Count().pcCache, 1);
}

TEST_F(CharacterManager, SetHandleMatrixTurnsOnTheSpotAndMovesFromSqrt5On) {
    CHandle* h = PC(Appearance(0, 0, 0), 1);
    world.scene.calls.clear();
    Matrix4 turned;
    turned.RotationY(1.0f);
    // A translation of 2 is below √5 (about 2.24), so only the rotation is taken; the character
    // and its entity stay at x = 0 and no scene call is made.
    turned.m[3][0] = 2.0f;                                 // 2 units: still a turn on the spot
    world.manager.SetHandleMatrix(h, turned);
    EXPECT_TRUE(world.scene.calls.empty());
    EXPECT_FLOAT_EQ(h->character->Matrix.m[0][0], turned.m[0][0]);
    EXPECT_FLOAT_EQ(h->character->Matrix.m[3][0], 0.0f);
    EXPECT_FLOAT_EQ(h->entity.world.m[3][0], 0.0f);

    // A translation of 3 passes the √5 threshold, so the character moves and the scene gets one
    // move to the box centre placed by the new matrix.
    turned.m[3][0] = 3.0f;
    world.manager.SetHandleMatrix(static_cast<CHandleBase*>(h), turned);
    ASSERT_EQ(world.scene.calls.size(), 1u);
    EXPECT_EQ(world.scene.calls[0].what, "move");
    const CZPH_CharBox& box = h->character->GetBoundingBox();
    Vector3 centre;
    Vector3TransformPoint(centre, turned, Vector3(box.centre[0], box.centre[1], box.centre[2]));
    EXPECT_NEAR(world.scene.calls[0].at.x, centre.x, 1e-4f);
    EXPECT_NEAR(h->entity.centre.y, centre.y, 1e-4f);
    EXPECT_FLOAT_EQ(h->entity.world.m[3][0], 3.0f);
    EXPECT_FLOAT_EQ(h->character->Position.x, 3.0f);
    // Unlike placement at load, this radius is the largest half extent times 1.7, not doubled.
    EXPECT_FLOAT_EQ(h->entity.radius, std::max(box.size[0], std::max(box.size[1], box.size[2])) * 1.7f);

    // Without a scene the matrix is ignored, even for a large translation.
    world.engine.scene = nullptr;
    turned.m[3][0] = 30.0f;
    world.manager.SetHandleMatrix(h, turned);
    EXPECT_FLOAT_EQ(h->entity.world.m[3][0], 3.0f) << "nothing moves between scenes";
}

// The scenes' ray queries pass over entities without a model: every way a character comes out of the
// manager leaves its entity holding the body it shows.
TEST_F(CharacterManager, EveryHandedOutEntityHoldsTheCharactersBody) {
    const uint32_t n = Appearance(0, 1, 1);
    struct Case {
        const char* what;
        std::function<CHandle*()> load;
    };
    // The second PC(n) and NPC(3) run while the first handles are still active, so they return
    // clones; the cache case releases with 0 and loads the same number again.
    const Case cases[] = {
        {"a PC loaded from files", [&] { return PC(n); }},
        {"a PC copied from the one shown", [&] { return PC(n); }},
        {"a PC taken from the cache",
         [&] {
             CHandle* h = PC(Appearance(0, 0, 1));
             world.manager.ReleaseHandle(h, 0);
             return PC(Appearance(0, 0, 1));
         }},
        {"an NPC", [&] { return NPC(3); }},
        {"an NPC copied from the one shown", [&] { return NPC(3); }},
        {"an own character", [&] { return world.manager.LoadMPC(n, identity, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHandle* h = c.load();
        ASSERT_NE(h, nullptr);
        ASSERT_NE(h->character->Model, nullptr);
        EXPECT_EQ(h->entity.model, h->character->Model);
    }
}

TEST_F(CharacterManager, MoveHandleRefilesTheEntityWhereTheCharacterWent) {
    CHandle* h = world.manager.LoadMPC(Appearance(0, 0, 0), identity, 1);
    world.scene.calls.clear();
    BoxCollision open;
    // A move of 300 along z with frame time 0.1 takes the entity out of the scene and puts it back
    // in, and passes through the given collision.
    world.manager.MoveHandle(h, open, Vector3(0.0f, 0.0f, 300.0f), {1.0f, 0.1f});
    ASSERT_EQ(world.scene.calls.size(), 2u);
    EXPECT_EQ(world.scene.calls[0].what, "remove");
    EXPECT_EQ(world.scene.calls[1].what, "insert");
    EXPECT_GT(open.moves, 0);
    // After the move, the entity's translation matches the character's matrix.
    EXPECT_FLOAT_EQ(h->entity.world.m[3][2], h->character->Matrix.m[3][2]);
    EXPECT_FLOAT_EQ(h->entity.world.m[3][1], h->character->Matrix.m[3][1]);
}

TEST_F(CharacterManager, TheEntityForwardsTheScenesCallsToTheCharacter) {
    CHandle* h = NPC(2);
    // Render puts the character into the engine's LOD list once.
    h->entity.Render(nullptr, 250.0f);
    EXPECT_EQ(world.engine.lodList.Count(), 1);
    // Being shown records the character as a shadow caster, with the distance passed in.
    h->entity.Shown(nullptr, 120.0f);
    ASSERT_EQ(world.engine.casters.size(), 1u);
    EXPECT_EQ(world.engine.casters[0].character, h->character);
    EXPECT_EQ(world.engine.casters[0].distance, 120.0f);
    Vector3 centre, half;
    h->entity.GetBoundingBox(centre, half);
    const CZPH_CharBox& box = h->character->GetBoundingBox();
    EXPECT_EQ(half.y, box.size[1]);
    EXPECT_EQ(centre.y, box.centre[1]);
    // Update passes its time to the character's animation clock.
    h->entity.Update(0.5f);
    EXPECT_FLOAT_EQ(h->character->AnimTimer.lastTime, 0.5f);
}

TEST_F(CharacterManager, PrecachingFillsTheCaches) {
    world.manager.PrecachePC();
    const std::string lines = world.TakeLines();
    EXPECT_EQ(lines.rfind("***Precaching PC...\n|", 0), 0u);
    EXPECT_TRUE(lines.ends_with("|***Finish Precaching PC...\n|"));
    // Type 0: 2 heads by 2 bodies; type 1: one head by body 0 (body 1 has no setup).
    EXPECT_EQ(Count().pcCache, 5);
    EXPECT_EQ(Count().pcs, 0);
    std::set<std::string> loaded;
    size_t at = 0;
    int32_t loads = 0;
    // Collects each "Loading PC (number" prefix, so repeated numbers would show as fewer set
    // entries than loads.
    while ((at = lines.find("Loading PC (", at)) != std::string::npos) {
        loaded.insert(lines.substr(at, lines.find(')', at) - at));
        ++at;
        ++loads;
    }
    EXPECT_EQ(loads, 6);
    EXPECT_EQ(loaded.size(), 6u) << "each combination once";
    const int32_t files = world.locator.loads;
    // A precached combination comes back without reading any file.
    EXPECT_NE(PC(Appearance(0, 1, 1)), nullptr);
    EXPECT_EQ(world.locator.loads, files);

    // The usage history for dungeon.zsc pairs numbers 3, 7 and 11 with 5, 9 and 0.
    world.folder.Write("npc.bhv", datagen::UsageHistoryBytes({{"dungeon.zsc", {{3, 5}, {7, 9}, {11, 0}}}}));
    ASSERT_EQ(world.engine.history.Load(world.locator, "npc.bhv", "Scenes\\dungeon.zsc"), plat::S_OK);
    world.TakeLines();
    world.manager.PrecacheNPC();
    const std::string npcLines = world.TakeLines();
    // Precaching loads 7 (paired with 9) first and 3 (paired with 5) later, skips 11 (paired with
    // 0), and ends by printing the number cached.
    EXPECT_EQ(npcLines.rfind("***Precaching NPC...\n|Loading NPC (7)...|", 0), 0u) << npcLines;
    EXPECT_NE(npcLines.find("|Loading NPC (3)...|"), std::string::npos);
    EXPECT_EQ(npcLines.find("Loading NPC (11)"), std::string::npos);
    EXPECT_TRUE(npcLines.ends_with("|***Finish Precaching NPC (2)...\n|"));
    EXPECT_EQ(Count().npcCache, 2);
    const int32_t before = world.locator.loads;
    NPC(7);
    NPC(3);
    EXPECT_EQ(world.locator.loads, before);
}

TEST_F(CharacterManager, LoadersSetTheCharacterDownsampleAndTimeTheirLoads) {
    world.engine.charDownsample = 2;
    world.engine.loadTiming = 1;
    world.engine.frame = 77;
    PC(Appearance(0, 0, 0));
    NPC(5);
    world.manager.LoadMPC(Appearance(0, 0, 0), identity, 0);
    // Each of the three loaders sets the engine downsample to 2 before loading and to 0 after,
    // which gives three pairs.
    EXPECT_EQ(world.engine.downsample, (std::vector<int32_t>{2, 0, 2, 0, 2, 0}));
    // Only the PC and NPC loads are timed; the own character's load adds no log entry.
    ASSERT_EQ(world.engine.log.size(), 2u);
    EXPECT_NE(world.engine.log[0].find(" (77), Loading PC...(0)"), std::string::npos) << world.engine.log[0];
    EXPECT_EQ(world.engine.log[0].rfind("Time = ", 0), 0u);
    EXPECT_NE(world.engine.log[1].find(" (77), Loading NPC...(5)"), std::string::npos);

    world.engine.charDownsample = 0;
    world.engine.downsample.clear();
    NPC(6);
    // With a downsample of 0, nothing is set at all.
    EXPECT_TRUE(world.engine.downsample.empty());
}

TEST_F(CharacterManager, DestroyAllAndTheRegistrysSide) {
    CHandle* pc = PC(Appearance(0, 0, 0), 1);
    CHandle* npc = NPC(4, 1);
    // NPC 5 is released at once with 0, so the NPC cache starts with one handle.
    world.manager.ReleaseHandle(NPC(5), 0);
    CZPH_RegistryCharacters& registry = world.manager;
    auto* entry = reinterpret_cast<CZPH_RegistryEntry*>(&world);
    registry.BindEntry(npc, entry, 12);
    EXPECT_EQ(npc->registryEntry, entry);
    EXPECT_EQ(npc->registryId, 12u);
    // Removing through the registry releases the NPC into the cache, making two, and unbinds its
    // entry.
    registry.RemoveHandle(npc);
    EXPECT_EQ(Count().npcCache, 2);
    EXPECT_EQ(npc->registryEntry, nullptr) << "the cached handle no longer leads to the released entry";

    world.scene.calls.clear();
    world.TakeLines();
    // DestroyAll(0) destroys only the active handles, so one remove is made for the PC and the
    // cache keeps both NPCs.
    world.manager.DestroyAll(0);
    ASSERT_EQ(world.scene.calls.size(), 1u);
    EXPECT_EQ(world.scene.calls[0].entity, &pc->entity);
    EXPECT_EQ(Count().pcs, 0);
    EXPECT_EQ(Count().npcCache, 2);
    // DestroyAll(1) also empties the caches and prints the two clearing lines.
    world.manager.DestroyAll(1);
    EXPECT_EQ(world.TakeLines(), "Clearing characters cache...|Done!\n|");
    EXPECT_EQ(Count().npcCache, 0);
    int32_t inUse, idle, instances, sets, paths;
    world.models.GetCounts(inUse, idle, instances, sets, paths);
    // After both calls the model pool holds no instances.
    EXPECT_EQ(instances, 0) << "every character gave its instances back";
}

TEST_F(CharacterManager, RemoveAllReleasesEveryActiveHandleIntoTheCaches) {
    PC(Appearance(0, 0, 0), 1);
    NPC(1, 1);
    world.manager.LoadMPC(Appearance(0, 1, 0), identity, 1);
    world.scene.calls.clear();
    // One scene call per active handle; the own character is destroyed rather than cached, so each
    // cache ends with one handle.
    world.manager.RemoveAll();
    EXPECT_EQ(world.scene.calls.size(), 3u);
    const CharacterCounts c = Count();
    EXPECT_EQ(c.pcs + c.npcs, 0);
    EXPECT_EQ(c.pcCache, 1);
    EXPECT_EQ(c.npcCache, 1);
}

TEST(CharacterHandle, DeletingTheCharacterDeletesTheWholeHandle) {
    // Deleting the character of a fresh NPC handle and deleting a fresh PC handle through its base
    // pointer must both run to completion.
    CZPH_CharBase* character = (new CHandleNPC)->character;
    delete character;
    CHandleBase* handle = new CHandlePC;
    delete handle;
}

TEST_F(CharacterManager, FileNamesOfTheTypes) {
    const CZPH_CharacterManager& m = world.manager;
    EXPECT_STREQ(m.GetBodyFile(0, 1), "body1.zpm");
    EXPECT_STREQ(m.GetHeadFile(0, 1), "head1.zpm");
    EXPECT_STREQ(m.GetHairFile(1, 0), "NOHAIR");
    EXPECT_STREQ(m.GetSetupFile(1, 0), "setup1.vad");
    // Type 1 has no setup for body 1, type 0 no head 2, and type 16 no entry at all, so each
    // lookup gives null.
    EXPECT_EQ(m.GetSetupFile(1, 1), nullptr);
    EXPECT_EQ(m.GetHeadFile(2, 0), nullptr);
    EXPECT_EQ(m.GetBodyFile(16, 0), nullptr);
    EXPECT_EQ(m.ItemList(CZPH_CharacterManager::kNpcItemList).Count(), Set::kNpcItems);
    EXPECT_EQ(m.ItemList(0).Count(), 1u);
}

TEST_F(CharacterManager, ItemListsThatFailOnlyWarn) {
    // A missing NPC item list and the types without a PC item list each print a warning instead of
    // failing the load.
    world.manager.LoadItemLists("missing.txt", world.locator);
    const std::string lines = world.TakeLines();
    EXPECT_TRUE(Printed(lines, "WARNING:: Failed to load PC Itemlist ()!\n")) << "the types without an item list";
    EXPECT_TRUE(Printed(lines, "WARNING:: Failed to load NPC Itemlist (missing.txt)!\n"));
    // Type 0's item list is never mentioned among the warnings.
    EXPECT_EQ(lines.find("items0.txt"), std::string::npos);
}

// A number naming another type keeps the set and actions of the first; a body that needs more bones than that
// set has is then left unskinned rather than read past the set's bones.
TEST_F(CharacterManager, AnAppearanceOfAnotherTypeKeepsTheSetAndSkinsNoBoneItLacks) {
    // A body needing five bones, given to the second type, whose files differ from the first's.
    datagen::ModelFileDesc big = datagen::MakeLimbModel();
    big.boneCount = 5;
    world.folder.Write("big.zpm", datagen::WriteModelFile(big));
    datagen::PCEntry first{"MALE", {"hair0.zpm"}, {"head0.zpm"}, {"body0.zpm"}, {"setup0.vad"},
                           "char.zpa", "charoff.txt", "char.txt", "items0.txt"};
    datagen::PCEntry second{"FEMALE", {"hair0.zpm"}, {"head0.zpm"}, {"big.zpm"}, {"setup1.vad"},
                            "other.zpa", "charoff.txt", "other.txt", "items1.txt"};
    const std::string list = datagen::PCListText({first, second});
    ASSERT_EQ(world.manager.Parse(list.data(), list.size()), plat::S_OK);

    CHandle* h = PC(Appearance(0, 0, 0));
    ASSERT_NE(h, nullptr);
    auto& pc = *static_cast<CZPH_CharWithAttachments*>(h->character);
    CZPH_AnimSet* set = pc.Skeleton;
    const int32_t modes = pc.ModeCount;
    // Changing to type 1 keeps type 0's skeleton set and modes, and swaps in the five-bone body.
    ASSERT_EQ(world.manager.ChangePCAppearance(h, Appearance(1, 0, 0)), plat::S_OK);
    EXPECT_EQ(ModelOf(pc.Model), "big.zpm");
    EXPECT_EQ(pc.Skeleton, set) << "the first type's set stays";
    EXPECT_EQ(pc.Model->AnimSet(), set);
    EXPECT_EQ(pc.ModeCount, modes);
    const float before = pc.Model->Mesh(0).plain[24].position[0];
    pc.PlayAction(2, 0.0f, 0);
    // Playing action 2 for 0.8 s must move the head, while the five-bone body's vertex 24 keeps
    // its position.
    EXPECT_EQ(pc.Update(0.8f, 0), 1);
    EXPECT_EQ(pc.Model->Mesh(0).plain[24].position[0], before) << "not skinned with a set of too few bones";
    EXPECT_NE(pc.Head->Mesh(0).plain[24].position[0], before) << "the head fits the set and moves";
}
