#pragma once
#include <cstdint>

struct CZPH_Bone;
struct CZPH_ModelMesh;

// Moves a skinned mesh's vertices from its rest copy by the skin matrices of the bones in its palette,
// writing each vertex's position and normal into the mesh's skin output (44 bytes per vertex; the rest of
// each vertex is left alone). At a detail level the mesh has, only that level's vertices are written, and
// from level 3 on each follows its first bone alone; otherwise every vertex is written, its normal blended
// only when detail is 0. The caller passes a skinned mesh with plain vertices and a bone array holding
// every bone its palette names.
using SkinMeshFunction = void (*)(CZPH_ModelMesh& mesh, const CZPH_Bone* bones, int32_t level, int32_t detail);

extern SkinMeshFunction SkinMesh;                          // starts at SkinMeshPlain

void SkinMeshPlain(CZPH_ModelMesh& mesh, const CZPH_Bone* bones, int32_t level, int32_t detail);
void SkinMeshSSE(CZPH_ModelMesh& mesh, const CZPH_Bone* bones, int32_t level, int32_t detail);

// Points SkinMesh at the SSE routine when the processor has SSE.
void InitSkinningFunctions();
