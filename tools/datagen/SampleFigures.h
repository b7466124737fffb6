#pragma once
#include "tools/datagen/AnimWriters.h"
#include "tools/datagen/ModelWriters.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The sample set's figures, built of boxes hung on skeletons, in units of a centimetre, standing on y = 0
// and facing +z: a person (pelvis, chest, head, two arms and two legs of two bones each) whose body, heads and
// hairs are files of their own over one skeleton, and a horned four-legged beast. Both play the animations of
// FigureAnim, with their action lists, movement offsets and setups; their colours come from one texture of
// cells, "Textures\figure.tga".
namespace datagen {

enum class FigureAnim : uint32_t { Idle, Walk, Run, Attack, Hit, Death, WalkBack, RunBack, Count };

// Action numbers of every mode: 0 to 2 idle, 3 and 4 walking forward and back, 5 and 6 running, 7 and 8
// turning, 23 a non-player's death, 24 a hit taken, 26 an attack. The modes are peace, combat, resting and
// dead; the dead mode's every action is the fall.
inline constexpr int32_t kFigureAttackAction = 26;

// One box of a figure: its centre is relative to its bone's place at rest; cell is its colour's cell of
// the figure texture.
struct FigureBox {
    uint32_t bone;
    Vec3 centre;
    Vec3 half;
    uint32_t cell;
};

struct FigureBone {
    const char* name;
    int32_t parent;
    Vec3 offset;                                          // from the parent's place at rest
};

// A skeleton and what it wears; parts are separate model files.
struct FigureDesc {
    enum class Kind { Person, Beast, Banner } kind = Kind::Person;   // how its bones move
    std::vector<FigureBone> bones;
    std::map<std::string, std::vector<FigureBox>> parts;  // model file name, its boxes
    float height = 0.0f;
    float walkSpeed = 0.0f, runSpeed = 0.0f;              // units a second along +z
};

FigureDesc PersonFigure();
FigureDesc BeastFigure();
// A pole with a cloth of four segments that waves (its one animation, "wave").
FigureDesc BannerFigure();

// The texture colours of a figure's middle, where its box's centre falls: a person's trousers of either body, the
// beast's fur; hues apart from each other's and from every colour of the sample world's ground, sky and props.
// The banner has none.
std::vector<uint32_t> FigureMiddleColours(FigureDesc::Kind kind);

// Where a bone stands at rest, in the figure's own space.
Vec3 FigureBonePlace(const FigureDesc& figure, uint32_t bone);

// The boxes of one part as a skinned model, each box following its bone alone.
ModelFileDesc FigureModel(const FigureDesc& figure, const std::vector<FigureBox>& boxes);
// The skeleton with the animations of FigureAnim in that order.
AnimFileDesc FigureAnimations(const FigureDesc& figure);
std::string FigureActionList();
std::string FigureOffsets(const FigureDesc& figure);
// The setup: the figure's box for every animation (the fall's lying along +z).
std::vector<uint8_t> FigureSetup(const FigureDesc& figure);

// Every file of both figures under folder ("Models", "Textures"), by their names in the sample lists:
// "Models\person.zpa", "person.vad", "person.txt", "personoff.txt", bodies "person_body0.zpm" and
// "person_body1.zpm", heads "person_head0.zpm", "person_head1.zpm", hairs "person_hair0.zpm",
// "person_hair1.zpm", whole figures "person.zpm" (body, head and hair 0) and "person_alt.zpm" (1); the beast's "beast.zpm", "beast.zpa", "beast.vad", "beast.txt", "beastoff.txt".
bool WriteSampleFigures(const std::string& folder);

} // namespace datagen
