#pragma once
#include "renderer/DrawItems.h"
#include "renderer/PassStateBlock.h"
#include <cstdint>
#include <vector>

class CZPH_Renderer;
class CZPH_StageShader;

// The render passes of a frame: each pass's state block and its lists of queued items, opaque and sorted,
// and the items whose arrays the renderer frees after the frame.
class CZPH_PassTable {
public:
    static constexpr size_t kListCapacity = 6000;

    // pass count passes with zeroed state blocks and empty lists; every stage shader gets as many lists.
    void Build(uint32_t passCount, std::vector<CZPH_StageShader>& stageShaders);
    // False when the pass (compared as unsigned) does not exist: the item is not kept.
    bool AddScreenItem(int32_t pass, ScreenItem* item);
    // False when the pass (compared as unsigned) does not exist. Kept items join the opaque or sorted list at
    // the flush, after the pass's screen items.
    bool AddMeshItem(int32_t pass, MeshItem* item);
    // Runs the effects update of each kept mesh item's shader (the description's, else the item's) and moves
    // the item to its pass's sorted or opaque list; the mesh lists are left empty.
    void MoveMeshItems(CZPH_Renderer& renderer, float time);
    // Frees both arrays of every kept item that hands them over and forgets the items.
    void ReleaseOwnedArrays();
    // Draws every pass, frees the handed-over arrays and empties the lists for the next frame.
    void Flush(CZPH_Renderer& renderer, float time);
    // Pass after pass: the pass block, every stage shader's opaque items, then the block again and the sorted
    // items far to near. Nothing when the scene cannot begin.
    void DrawPasses(CZPH_Renderer& renderer, float time);

    uint32_t PassCount() const { return static_cast<uint32_t>(m_blocks.size()); }
    PassStateBlock& Block(uint32_t pass) { return m_blocks[pass]; }
    const std::vector<MeshItem*>& Meshes(uint32_t pass) const { return m_meshes[pass]; }
    const std::vector<ScreenItem*>& Opaque(uint32_t pass) const { return m_opaque[pass]; }
    const std::vector<ScreenItem*>& Sorted(uint32_t pass) const { return m_sorted[pass]; }
    // The stage shader whose stage states are on the device, and the textures of the item being drawn.
    const CZPH_StageShader* LastDrawn() const { return m_lastDrawn; }
    void SetLastDrawn(const CZPH_StageShader* shader) { m_lastDrawn = shader; }
    const MaterialTextures* CurrentTextures() const { return m_currentTextures; }
    void SetCurrentTextures(const MaterialTextures* textures) { m_currentTextures = textures; }

private:
    std::vector<PassStateBlock> m_blocks;
    std::vector<std::vector<MeshItem*>> m_meshes;
    std::vector<std::vector<ScreenItem*>> m_opaque;
    std::vector<std::vector<ScreenItem*>> m_sorted;
    std::vector<ScreenItem*> m_owned;
    const CZPH_StageShader* m_lastDrawn = nullptr;
    const MaterialTextures* m_currentTextures = nullptr;
};

// Frees the arrays a description hands over (frees-arrays flag) and clears its pointers.
void FreeHandedArrays(DrawDesc& desc);
