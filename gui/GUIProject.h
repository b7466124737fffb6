#pragma once
#include "gui/GUIListFiles.h"
#include "gui/GUIMask.h"
#include "gui/GUIProjectFile.h"
#include "gui/GUIProjectTree.h"
#include "platform/text/Gdi.h"
#include "renderer/TextureManager.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CZPH_LogWriter;
class CZPH_Renderer;
class CZPH_UserShader;

// One loaded UI project: the object tree of a ".prj" file, the project's textures with their click masks,
// the style table of the built-in widget parts, the seven character-space textures all text is drawn into,
// and the drawing context, bitmap and fonts that text is drawn with.
class CGUIProject {
public:
    static constexpr uint32_t kCharSpaces = 7;
    static constexpr int32_t kCharSpaceEdge = 512;

    // Reads ".\FontList.dat"; without it the list names the default face for character set 0.
    CGUIProject();
    ~CGUIProject();
    CGUIProject(const CGUIProject&) = delete;
    CGUIProject& operator=(const CGUIProject&) = delete;

    void SetLogger(CZPH_LogWriter* logger) { m_logger = logger; }
    CZPH_LogWriter* GetLogger() const { return m_logger; }
    void SetCharSize(int32_t size) { m_charSize = size; }
    int32_t GetCharSize() const { return m_charSize; }
    void SetCharSet(uint32_t charSet) { m_charSet = charSet; }
    uint32_t GetCharSet() const { return m_charSet; }
    // The face of the small font and of the font list when "FontList.dat" is missing.
    void SetDefaultFace(const std::string& face) { m_defaultFace = face; }
    const std::string& GetDefaultFace() const { return m_defaultFace; }

    CZPH_UserShader* GetUserShader() const { return m_userShader; }
    CZPH_Renderer* GetRenderer() const { return m_renderer; }
    uint32_t* GetDibBits() const { return m_dibBits; }
    // Addresses of the handle fields, so that whoever keeps them follows later loads.
    plat::HDC* GetDeviceContext() { return &m_dc; }
    plat::HFONT* GetMainFont() { return &m_mainFont; }
    plat::HFONT* GetMiniFont() { return &m_miniFont; }
    plat::HFONT* GetSmallFont() { return &m_smallFont; }
    CZPH_Texture* GetCharSpaceTexture(uint32_t i) { return i < kCharSpaces ? &m_charSpaces[i] : nullptr; }

    // 1 when built; 0 when the file is missing, cut inside its header, of an unknown version or of another
    // kind than expected (0 expects any). A file older than version 5 counts as the kind of the last
    // version-5 load.
    int32_t Load(const char* path, CZPH_Renderer* renderer, CZPH_UserShader* userShader, uint32_t expectedKind);
    // Replaces the project textures from text lists (either may be null); the next load keeps them.
    void LoadTextureLists(CZPH_Renderer* renderer, const char* maskedList, const char* plainList);

    CGUIObject* GetRoot() const { return m_tree.root.get(); }
    uint32_t GetProjectKind() const { return m_projectKind; }
    const std::vector<GUIFontEntry>& GetFontList() const { return m_fonts; }
    const GUIStyleRecord& GetStyle(uint32_t i) const { return m_styles[i < m_styles.size() ? i : 0]; }
    CZPH_Texture* GetTexture(uint32_t i) const { return i < m_textures.size() ? m_textures[i] : nullptr; }
    CZPH_Texture* GetSecondaryTexture(uint32_t i) const { return i < m_secondary.size() ? m_secondary[i] : nullptr; }
    const CGUIMask* GetMask(uint32_t i) const { return i < m_masks.size() ? &m_masks[i] : nullptr; }

private:
    void Log(const char* text);
    void CreateCharSpaces();
    void SetUpDrawing();
    void CreateFonts();
    void ReleaseDrawing();
    void ReleaseTextures();
    void LoadMaskedTextures(const std::vector<std::string>& names, CZPH_FileLocator& locator);
    void LoadPlainTextures(const std::vector<std::string>& names);
    const std::string& FaceFor(uint32_t charSet) const;

    GUIProjectTree m_tree;
    std::vector<GUIFontEntry> m_fonts;
    std::array<CZPH_Texture*, GUIProjectFile::kMaxTextures> m_textures{};
    std::array<CGUIMask, GUIProjectFile::kMaxTextures> m_masks{};
    std::array<CZPH_Texture*, GUIProjectFile::kMaxSecondary> m_secondary{};
    std::array<CZPH_Texture, kCharSpaces> m_charSpaces{};
    std::array<GUIStyleRecord, GUIProjectFile::kStyleCount> m_styles{};
    CZPH_Renderer* m_renderer = nullptr;
    CZPH_TextureManager* m_textureOwner = nullptr;   // holds the project textures
    int32_t m_charSpacesCreated = 0;
    plat::HBITMAP m_dib = nullptr;
    plat::HDC m_dc = nullptr;
    plat::HFONT m_mainFont = nullptr;
    plat::HFONT m_miniFont = nullptr;
    plat::HFONT m_smallFont = nullptr;
    uint32_t* m_dibBits = nullptr;
    CZPH_UserShader* m_userShader = nullptr;
    bool m_texturesReplaced = false;
    uint32_t m_charSet = 0;
    int32_t m_charSize = 14;
    CZPH_LogWriter* m_logger = nullptr;
    uint32_t m_projectKind = 0;
    std::string m_defaultFace = "Arial";
};
