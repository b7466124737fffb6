/*
 * Checks how the model manager caches models, animation sets, path sets and animation instances,
 * using a temporary folder and a locator that counts reads to prove when a file is read again.
 * Names are matched without regard to case. Models held by nothing go to an idle list and can come
 * back from it without a read. Animation and path sets are dropped at their last release. Each
 * test drives the manager through loads and releases and compares the five counts GetCounts
 * reports after each step.
 */
#include "Engine/core/FileLocator.h"
#include "Engine/model/ModelManager.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/AnimWriters.h"
#include "tools/datagen/ModelWriters.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A locator that counts the file reads asked of it, by name as asked.
class CountingLocator : public CZPH_FileLocator {
public:
    // Records the name exactly as the manager passed it, then lets the base locator do the real
    // search. This lets a test see whether a load reached the disk, and under which spelling.
    plat::HRESULT LoadFile(const char* name, uint8_t*& outBuffer, uint32_t& outSize, int32_t plain) override {
        ++reads[name];
        ++total;
        return CZPH_FileLocator::LoadFile(name, outBuffer, outSize, plain);
    }
    // The std::string keys compare exactly, so differently cased requests are counted apart; the
    // tests look up the spelling they expect the manager to use.
    std::map<std::string, int> reads;
    int total = 0;
};

// Fields follow GetCounts' argument order. The defaulted == lets one EXPECT_EQ compare all five
// counts, so any stray entry fails the check.
struct Counts {
    int32_t inUse, idle, instances, animSets, pathSets;
    bool operator==(const Counts&) const = default;
};

Counts CountsOf(const CZPH_ModelManager& manager) {
    Counts c{};
    manager.GetCounts(c.inUse, c.idle, c.instances, c.animSets, c.pathSets);
    return c;
}

// A valid model file, reused as good bytes and cut short to make truncated inputs.
std::vector<uint8_t> BoxBytes() { return datagen::WriteModelFile(datagen::MakeBoxModel({1.0f, 1.0f, 1.0f})); }

// A one-entry, version 101 path file whose single key sits at the origin with no turn and no scale
// keys.
std::vector<uint8_t> PathBytes() {
    return datagen::WritePathFile(101, {{"fly", 100, false, {{0, 0, 0}}, {datagen::AboutZ(0)}, {}}});
}

// Members are built in declaration order and destroyed in reverse. The manager, which holds a
// pointer to the locator, therefore goes before the locator and the folder.
class ModelManagerTest : public ::testing::Test {
protected:
    // The search directory is added after the manager is built; the manager reads through the
    // locator only when a load is made.
    ModelManagerTest() { locator.AddSearchDir(folder.Path().c_str()); }

    TempFolder folder;
    CountingLocator locator;
    CZPH_ModelManager manager{&locator, nullptr};
};

} // namespace

// Two loads give one model and one read; two releases are then needed before it goes idle.
TEST_F(ModelManagerTest, AModelIsSharedByNameInAnyCaseAndRevivedWithoutReadingItAgain) {
    folder.Write("box.zpm", BoxBytes());
    CZPH_Model* first = manager.LoadModel("box.zpm");
    ASSERT_NE(first, nullptr);
    // Same file in another case: the cached model comes back with another hold on it and no read.
    EXPECT_EQ(manager.LoadModel("BOX.Zpm"), first);
    EXPECT_EQ(locator.total, 1);
    // The stored name is the spelling of the first load.
    EXPECT_STREQ(manager.GetModelName(first), "box.zpm");
    EXPECT_EQ(CountsOf(manager), (Counts{1, 0, 0, 0, 0}));

    manager.ReleaseModel(first);
    // After one release the second load still holds the model, so it stays in use.
    EXPECT_EQ(CountsOf(manager), (Counts{1, 0, 0, 0, 0}));
    manager.ReleaseModel(first);
    EXPECT_EQ(CountsOf(manager), (Counts{0, 1, 0, 0, 0}));
    EXPECT_EQ(manager.GetModelName(first), nullptr);         // idle models are not in use
    EXPECT_EQ(manager.FindModel("Box.ZPM"), first);

    // Loading an idle model moves it back to in use; locator.total staying at 1 shows no read.
    EXPECT_EQ(manager.LoadModel("box.zpm"), first);
    EXPECT_EQ(locator.total, 1);
    EXPECT_EQ(CountsOf(manager), (Counts{1, 0, 0, 0, 0}));
    manager.ReleaseModel(first);
    manager.ReleaseModel(first);                             // idle now: not known as in use, ignored
    EXPECT_EQ(CountsOf(manager), (Counts{0, 1, 0, 0, 0}));
}

// Of 38 models, 37 released ones fit in the idle list. The 38th release pushes out m0, the first
// released.
TEST_F(ModelManagerTest, TheThirtyEighthIdleModelEvictsTheOneIdleLongest) {
    const std::vector<uint8_t> box = BoxBytes();
    std::vector<CZPH_Model*> models;
    for (int i = 0; i < 38; ++i) {
        const std::string name = "m" + std::to_string(i) + ".zpm";
        folder.Write(name, box);
        models.push_back(manager.LoadModel(name.c_str()));
        ASSERT_NE(models.back(), nullptr);
    }
    // Released in order m0 to m36, so m0 has been idle longest when the limit is reached.
    for (int i = 0; i < 37; ++i) manager.ReleaseModel(models[static_cast<size_t>(i)]);
    EXPECT_EQ(CountsOf(manager), (Counts{1, 37, 0, 0, 0}));
    EXPECT_NE(manager.FindModel("m0.zpm"), nullptr);

    manager.ReleaseModel(models[37]);
    EXPECT_EQ(CountsOf(manager), (Counts{0, 37, 0, 0, 0}));
    EXPECT_EQ(manager.FindModel("m0.zpm"), nullptr);
    EXPECT_NE(manager.FindModel("m1.zpm"), nullptr);

    // Reviving takes a model from the middle of the idle list; the evicted one is read again.
    EXPECT_EQ(manager.LoadModel("m1.zpm"), models[1]);
    // m1 came back from the middle of the idle list, so it was read only once.
    EXPECT_EQ(locator.reads["m1.zpm"], 1);
    // m0 was evicted, so loading it reads the file a second time.
    ASSERT_NE(manager.LoadModel("m0.zpm"), nullptr);
    EXPECT_EQ(locator.reads["m0.zpm"], 2);
    // Reviving m1 gives 1 in use and 36 idle; reading m0 anew gives 2 in use, with 36 still idle.
    EXPECT_EQ(CountsOf(manager), (Counts{2, 36, 0, 0, 0}));
}

// Loads from memory under bare names, with no locator reads, then trims the idle list through
// SetUnusedLimit.
TEST_F(ModelManagerTest, TheUnusedLimitCutsTheIdleListFromItsOldestEnd) {
    const std::vector<uint8_t> box = BoxBytes();
    std::vector<CZPH_Model*> models;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "m" + std::to_string(i);
        models.push_back(manager.LoadModelFromMemory(name.c_str(), box.data(), box.size()));
        ASSERT_NE(models.back(), nullptr);
    }
    // m0 to m3 go idle in that order and m4 stays in use, giving 4 idle.
    for (int i = 0; i < 4; ++i) manager.ReleaseModel(models[static_cast<size_t>(i)]);

    // A negative request leaves two idle models, m2 and m3, the newest; the oldest are cut. In
    // both calls the return equals the number of idle models left.
    EXPECT_EQ(manager.SetUnusedLimit(-5), 2);
    EXPECT_EQ(CountsOf(manager), (Counts{1, 2, 0, 0, 0}));
    EXPECT_EQ(manager.FindModel("m1"), nullptr);
    EXPECT_NE(manager.FindModel("m2"), nullptr);
    EXPECT_NE(manager.FindModel("m3"), nullptr);

    EXPECT_EQ(manager.SetUnusedLimit(0), 0);
    EXPECT_EQ(CountsOf(manager), (Counts{1, 0, 0, 0, 0}));
    // With a limit of 0 a release still keeps the one model it made idle.
    manager.ReleaseModel(models[4]);
    // The release is still counted as idle at limit 0, and the model stays findable.
    EXPECT_EQ(CountsOf(manager), (Counts{0, 1, 0, 0, 0}));
    EXPECT_EQ(manager.FindModel("m4"), models[4]);
}

// Every bad name, missing file, bad body or short buffer must return null and add nothing to any
// count.
TEST_F(ModelManagerTest, FailedLoadsAndBadNamesLeaveNothingCached) {
    const std::vector<uint8_t> box = BoxBytes();
    folder.Write("junk.zpm", std::string("ZPHM but not a model"));
    // The first half of a valid model file.
    folder.Write("cut.zpm", std::vector<uint8_t>(box.begin(), box.begin() + static_cast<long>(box.size() / 2)));
    folder.Write("junk.zpa", std::string("nothing"));
    folder.Write("junk.zpp", std::string("ZPHP"));

    // Null and empty names, and a path-set name that is only a folder, fail before the locator is
    // asked for anything; locator.total stays 0.
    EXPECT_EQ(manager.LoadModel(nullptr), nullptr);
    EXPECT_EQ(manager.LoadModel(""), nullptr);
    EXPECT_EQ(manager.LoadAnimSet(""), nullptr);
    EXPECT_EQ(manager.LoadPathSet(nullptr), nullptr);
    EXPECT_EQ(manager.LoadPathSet("fx\\"), nullptr);
    EXPECT_EQ(locator.total, 0);

    for (const char* name : {"missing.zpm", "junk.zpm", "cut.zpm"}) EXPECT_EQ(manager.LoadModel(name), nullptr) << name;
    // Empty, 7 bytes, and one byte short of the whole file: each must fail.
    for (size_t size : {size_t{0}, size_t{7}, box.size() - 1})
        EXPECT_EQ(manager.LoadModelFromMemory("m", box.data(), size), nullptr) << size;
    EXPECT_EQ(manager.LoadAnimSet("junk.zpa"), nullptr);
    EXPECT_EQ(manager.LoadPathSet("fx\\junk.zpp"), nullptr);
    const std::vector<uint8_t> path = PathBytes();
    // A path file one byte short is refused like a short model.
    EXPECT_EQ(manager.LoadPathSetFromMemory("p", path.data(), path.size() - 1), nullptr);
    // No failed load leaves an entry behind, in use or idle.
    EXPECT_EQ(CountsOf(manager), (Counts{0, 0, 0, 0, 0}));
    EXPECT_EQ(manager.FindModel("junk.zpm"), nullptr);

    // Pointers the manager never gave out are ignored.
    CZPH_Model stranger;
    CZPH_AnimSet strangerSet;
    CZPH_PathSet strangerPaths;
    // Objects never handed out are passed to the release and name calls. The name calls return
    // null, and the releases are made without anything else being checked.
    manager.ReleaseModel(&stranger);
    manager.ReleaseModel(nullptr);
    manager.ReleaseAnimSet(&strangerSet);
    manager.ReleasePathSet(&strangerPaths);
    EXPECT_EQ(manager.GetAnimSetName(&strangerSet), nullptr);
    EXPECT_EQ(manager.GetPathSetName(nullptr), nullptr);
}

// Unlike models, an animation set has no idle list: at its last release it is gone, and the next
// load reads the file again.
TEST_F(ModelManagerTest, AnAnimationSetGoesAtItsLastReleaseAndIsReadAgainAfter) {
    folder.Write("walk.zpa", datagen::WriteAnimFile(datagen::MakeSkeleton(2, 1, 3)));
    CZPH_AnimSet* set = manager.LoadAnimSet("walk.zpa");
    ASSERT_NE(set, nullptr);
    // Found by a name in another case. FindAnimSet, by contrast, adds no hold: two loads need
    // exactly two releases.
    EXPECT_EQ(manager.LoadAnimSet("WALK.ZPA"), set);
    EXPECT_EQ(manager.FindAnimSet("Walk.zpa"), set);
    EXPECT_STREQ(manager.GetAnimSetName(set), "walk.zpa");
    EXPECT_EQ(locator.reads["walk.zpa"], 1);

    manager.ReleaseAnimSet(set);
    // One of the two loads is still held, so the set remains.
    EXPECT_EQ(CountsOf(manager), (Counts{0, 0, 0, 1, 0}));
    manager.ReleaseAnimSet(set);
    EXPECT_EQ(CountsOf(manager), (Counts{0, 0, 0, 0, 0}));
    EXPECT_EQ(manager.FindAnimSet("walk.zpa"), nullptr);
    ASSERT_NE(manager.LoadAnimSet("walk.zpa"), nullptr);
    // Second read of the file, since the set was dropped.
    EXPECT_EQ(locator.reads["walk.zpa"], 2);

    const std::vector<uint8_t> bytes = datagen::WriteAnimFile(datagen::MakeSkeleton(2, 1, 3));
    CZPH_AnimSet* fromMemory = manager.LoadAnimSetFromMemory("run", bytes.data(), bytes.size());
    ASSERT_NE(fromMemory, nullptr);
    EXPECT_EQ(fromMemory->BoneCount(), 2);
    // A cached name, in any case, returns the set without looking at the data, so null with size 0
    // is accepted here.
    EXPECT_EQ(manager.LoadAnimSetFromMemory("RUN", nullptr, 0), fromMemory);
    EXPECT_EQ(manager.LoadAnimSetFromMemory("cut", bytes.data(), bytes.size() - 1), nullptr);
    // walk.zpa, loaded again, and run are held; the truncated "cut" added nothing.
    EXPECT_EQ(CountsOf(manager), (Counts{0, 0, 0, 2, 0}));
}

// Folders and a drive prefix are stripped from a path-set name before lookup and before the file
// is asked for. A set loaded from memory keeps its name whole.
TEST_F(ModelManagerTest, APathSetIsKeyedByItsFileNameWhateverTheFolders) {
    folder.Write("trail.zpp", PathBytes());
    // Both separators, backslash and slash, are cut away here.
    CZPH_PathSet* paths = manager.LoadPathSet("effects\\paths/Trail.zpp");
    ASSERT_NE(paths, nullptr);
    EXPECT_EQ(locator.reads["Trail.zpp"], 1);                  // the file is asked for by its name alone
    EXPECT_STREQ(manager.GetPathSetName(paths), "Trail.zpp");
    EXPECT_EQ(manager.LoadPathSet("TRAIL.ZPP"), paths);
    // A drive prefix with no folder is stripped too.
    EXPECT_EQ(manager.LoadPathSet("c:trail.zpp"), paths);
    EXPECT_EQ(manager.FindPathSet("trail.zpp"), paths);
    EXPECT_EQ(locator.total, 1);

    // Three loads (the calls at 194, 198 and 199) need three releases; the FindPathSet call took
    // no hold.
    for (int i = 0; i < 3; ++i) manager.ReleasePathSet(paths);
    EXPECT_EQ(CountsOf(manager), (Counts{0, 0, 0, 0, 0}));

    const std::vector<uint8_t> bytes = PathBytes();
    // From memory, "fx\\spin.zpp" is stored as given: it is found by that whole name in another
    // case, but not by its bare file name.
    CZPH_PathSet* fromMemory = manager.LoadPathSetFromMemory("fx\\spin.zpp", bytes.data(), bytes.size());
    ASSERT_NE(fromMemory, nullptr);
    EXPECT_EQ(fromMemory->EntryCount(), 1);
    EXPECT_EQ(manager.FindPathSet("FX\\Spin.zpp"), fromMemory);  // from memory the name is kept as given
    EXPECT_EQ(manager.FindPathSet("spin.zpp"), nullptr);
}

// With no locator, file loads all fail while memory loads work. A 300-character name is cut to
// kNameKept characters on storing.
TEST(ModelManager, LongNamesAreCutToTheirStoredLengthAndStillShared) {
    const std::vector<uint8_t> box = BoxBytes();
    CZPH_ModelManager manager(nullptr, nullptr);
    const std::string name(300, 'a');
    CZPH_Model* model = manager.LoadModelFromMemory(name.c_str(), box.data(), box.size());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(std::string(manager.GetModelName(model)).size(), CZPH_CacheEntry::kNameKept);
    // Repeating the long name still matches, since it is cut the same way; the data is not read
    // for a cached name.
    EXPECT_EQ(manager.LoadModelFromMemory(name.c_str(), nullptr, 0), model);
    EXPECT_EQ(manager.LoadModel("nolocator.zpm"), nullptr);
    EXPECT_EQ(manager.LoadAnimSet("nolocator.zpa"), nullptr);
    EXPECT_EQ(manager.LoadPathSet("nolocator.zpp"), nullptr);
}

// One of each kind of entry is left held when the manager is destroyed, which must free them all.
TEST(ModelManager, EverythingStillHeldIsDestroyedWithTheManager) {
    const std::vector<uint8_t> box = BoxBytes();
    const std::vector<uint8_t> anim = datagen::WriteAnimFile(datagen::MakeSkeleton(1, 1, 2));
    const std::vector<uint8_t> path = PathBytes();
    CZPH_ModelManager manager(nullptr, nullptr);
    // Loaded and at once released, so "idle" sits in the idle list.
    manager.ReleaseModel(manager.LoadModelFromMemory("idle", box.data(), box.size()));
    ASSERT_NE(manager.LoadModelFromMemory("held", box.data(), box.size()), nullptr);
    ASSERT_NE(manager.LoadAnimSetFromMemory("anim", anim.data(), anim.size()), nullptr);
    ASSERT_NE(manager.LoadPathSetFromMemory("path", path.data(), path.size()), nullptr);
    // Uses the cached "held" model, so no new model is counted.
    ASSERT_NE(manager.CreateInstanceFromMemory("held", nullptr, 0), nullptr);
    EXPECT_EQ(CountsOf(manager), (Counts{1, 1, 1, 1, 1}));
    // The sanitizer build reports any entry left behind.
}

// Two instances from one file share one cached model, read once, while each keeps its own name and
// mesh data.
TEST_F(ModelManagerTest, InstancesOfOneNameAreTwoThatShareOneModel) {
    folder.Write("limb.zpm", datagen::WriteModelFile(datagen::MakeLimbModel()));
    CZPH_AnimInstance* a = manager.CreateInstance("limb.zpm");
    CZPH_AnimInstance* b = manager.CreateInstance("LIMB.zpm");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // The second instance, asked for in another case, reused the cached model.
    EXPECT_EQ(locator.total, 1);
    EXPECT_EQ(CountsOf(manager), (Counts{1, 0, 2, 0, 0}));
    EXPECT_STREQ(manager.GetInstanceName(a), "limb.zpm");
    // Each instance keeps the name it was asked for, not the model's name.
    EXPECT_STREQ(manager.GetInstanceName(b), "LIMB.zpm");
    EXPECT_EQ(a->MeshCount(), 1);
    // The limb model has one mesh and two frames.
    EXPECT_EQ(a->Frames().size(), 2u);

    // Each instance holds a copy of its own.
    CZPH_Model* model = manager.FindModel("limb.zpm");
    ASSERT_NE(model, nullptr);
    // Different addresses show the instance's mesh is separate from the model's.
    EXPECT_NE(&a->Mesh(0), &model->Mesh(0));

    manager.ReleaseInstance(a);
    // With one instance left, the model stays in use.
    EXPECT_EQ(CountsOf(manager), (Counts{1, 0, 1, 0, 0}));
    EXPECT_EQ(manager.GetInstanceName(a), nullptr);
    manager.ReleaseInstance(a);                                // gone: ignored
    manager.ReleaseInstance(nullptr);
    manager.ReleaseInstance(b);
    // Once both instances are released, the model goes idle: the instances were what held it.
    EXPECT_EQ(CountsOf(manager), (Counts{0, 1, 0, 0, 0}));

    // A new instance revives the idle model without reading it again.
    ASSERT_NE(manager.CreateInstance("limb.zpm"), nullptr);
    EXPECT_EQ(locator.total, 1);
    EXPECT_EQ(CountsOf(manager), (Counts{1, 0, 1, 0, 0}));
    // An instance the manager never made is ignored by release and name lookup, and the counts do
    // not move.
    CZPH_AnimInstance stranger;
    manager.ReleaseInstance(&stranger);
    EXPECT_EQ(manager.GetInstanceName(&stranger), nullptr);
    EXPECT_EQ(CountsOf(manager), (Counts{1, 0, 1, 0, 0}));
}

// Any load failure, by name or from memory, means no instance and no entries; a good buffer then
// makes one.
TEST_F(ModelManagerTest, AnInstanceOfAModelThatCannotBeReadIsNotMade) {
    folder.Write("junk.zpm", std::string("ZPHM but not a model"));
    const std::vector<uint8_t> box = BoxBytes();
    EXPECT_EQ(manager.CreateInstance(nullptr), nullptr);
    EXPECT_EQ(manager.CreateInstance(""), nullptr);
    EXPECT_EQ(manager.CreateInstance("missing.zpm"), nullptr);
    EXPECT_EQ(manager.CreateInstance("junk.zpm"), nullptr);
    EXPECT_EQ(manager.CreateInstanceFromMemory("cut", box.data(), box.size() - 1), nullptr);
    EXPECT_EQ(CountsOf(manager), (Counts{0, 0, 0, 0, 0}));

    CZPH_AnimInstance* fromMemory = manager.CreateInstanceFromMemory("box", box.data(), box.size());
    ASSERT_NE(fromMemory, nullptr);
    EXPECT_EQ(fromMemory->MeshCount(), 1);
    EXPECT_NE(manager.CreateInstanceFromMemory("BOX", nullptr, 0), nullptr);   // from the cached model
    // Two instances, one model entry: the second was made from the cached "box".
    EXPECT_EQ(CountsOf(manager), (Counts{1, 0, 2, 0, 0}));
}

// Setting a second animation set on an instance leaves the first still findable and counted in the
// cache.
TEST_F(ModelManagerTest, ASecondSetOnAnInstanceLeavesTheFirstAliveInTheCache) {
    const std::vector<uint8_t> limb = datagen::WriteModelFile(datagen::MakeLimbModel());
    const std::vector<uint8_t> bend = datagen::WriteAnimFile(datagen::MakeBendingLimb());
    CZPH_AnimInstance* instance = manager.CreateInstanceFromMemory("limb", limb.data(), limb.size());
    ASSERT_NE(instance, nullptr);
    CZPH_AnimSet* first = manager.LoadAnimSetFromMemory("first", bend.data(), bend.size());
    CZPH_AnimSet* second = manager.LoadAnimSetFromMemory("second", bend.data(), bend.size());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    instance->SetAnimSet(first);
    instance->SetAnimSet(second);
    EXPECT_EQ(manager.FindAnimSet("first"), first);
    // The bending limb skeleton has three bones.
    EXPECT_EQ(first->BoneCount(), 3);
    EXPECT_EQ(CountsOf(manager), (Counts{1, 0, 1, 2, 0}));
}

// Two instances under one name share one model. The manager's destructor must free both instances
// and the model.
TEST(ModelManager, InstancesStillHeldGoWithTheManager) {
    const std::vector<uint8_t> limb = datagen::WriteModelFile(datagen::MakeLimbModel());
    CZPH_ModelManager manager(nullptr, nullptr);
    ASSERT_NE(manager.CreateInstanceFromMemory("limb", limb.data(), limb.size()), nullptr);
    ASSERT_NE(manager.CreateInstanceFromMemory("limb", limb.data(), limb.size()), nullptr);
    EXPECT_EQ(CountsOf(manager), (Counts{1, 0, 2, 0, 0}));
}
