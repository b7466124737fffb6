/*
 * Loads a UI project and owns everything its objects draw with. Load runs in a fixed order: it
 * creates the seven 512-square character-space textures once, rebuilds the memory DC, 32-bit DIB
 * and fonts, and releases the old textures unless LoadTextureLists replaced them. It then parses
 * the file, loads textures and masks through the renderer's texture manager, and builds the object
 * tree from tables of pointers into this object. Text boxes receive the addresses of the DC and
 * font handle fields, not the handles themselves. The destructor drops the tree before releasing
 * the textures and GDI objects that the tree points at.
 */
#include "gui/GUIProject.h"

#include "Engine/core/FileLocator.h"
#include "Engine/core/LogWriter.h"
#include "platform/core/Files.h"
#include "renderer/Renderer.h"

#include <cstdio>
#include <cstring>

namespace {

// The traditional-Chinese face the last font enumeration saw; only logged.
char g_mingLiuFace[100] = {};

// Gets the project's logger (or null) as its parameter.
int EnumerateFont(const plat::LOGFONTA* font, const plat::TEXTMETRICA*, plat::DWORD, plat::LPARAM logger) {
    // The LPARAM carries the project's logger pointer cast to an integer; zero means nothing is
    // logged.
    if (auto* log = reinterpret_cast<CZPH_LogWriter*>(logger))
        log->WriteLine("GUIRunTime: Enumerating Font <<%s>>", font->lfFaceName);
    const bool pMingLiu = std::strcmp(font->lfFaceName, "PMingLiU") == 0;
    const bool mingLiu = std::strcmp(font->lfFaceName, "MingLiU") == 0;
    // PMingLiU always overwrites the buffer, and so does MingLiU unless MingLiU is already there.
    // After the enumeration the buffer therefore holds whichever of the two faces came last, and
    // the MingLiU test only skips rewriting an identical value.
    if (pMingLiu || (mingLiu && std::strcmp(g_mingLiuFace, "MingLiU") != 0))
        std::snprintf(g_mingLiuFace, sizeof g_mingLiuFace, "%s", font->lfFaceName);
    // A nonzero return tells EnumFontFamiliesEx to go on, so every font is visited.
    return 1;
}

plat::HFONT MakeFont(int height, uint32_t charSet, const char* face) {
    // Width 0 lets GDI choose the width that goes with the height. The font has normal weight, no
    // italic, underline or strike-out, antialiased quality and variable pitch.
    return plat::CreateFontA(height, 0, 0, 0, plat::FW_NORMAL, 0, 0, 0, charSet, plat::OUT_DEFAULT_PRECIS,
                             plat::CLIP_DEFAULT_PRECIS, plat::ANTIALIASED_QUALITY, plat::VARIABLE_PITCH, face);
}

// The texture's click mask is stored beside it as "<name less its last three characters>msk".
bool MaskName(const std::string& texture, std::string& mask) {
    // Names shorter than three characters get no mask. For example, "ui.dds" (6 characters) keeps
    // "ui." and becomes "ui.msk".
    if (texture.size() < 3) return false;
    mask = texture.substr(0, texture.size() - 3) + "msk";
    return true;
}

} // namespace

// The default face is handed to the reader, so a missing list can still name a face for character
// set 0.
CGUIProject::CGUIProject() { m_fonts = ReadFontList(".\\FontList.dat", m_defaultFace); }

CGUIProject::~CGUIProject() {
    // The tree goes first because its objects hold pointers to the textures, masks, character
    // spaces, DC and fonts that are released after it.
    m_tree = {};
    ReleaseTextures();
    // Character spaces are released only here, not in ReleaseTextures, because they are created
    // once per project and survive reloads.
    for (CZPH_Texture& t : m_charSpaces) {
        if (t.texture) t.texture->Release();
        t.texture = nullptr;
    }
    ReleaseDrawing();
}

void CGUIProject::Log(const char* text) {
    if (m_logger) m_logger->WriteLine("%s", text);
}

const std::string& CGUIProject::FaceFor(uint32_t charSet) const {
    // The first entry for the set with a non-empty face wins. With none, a function-static empty
    // string is returned so the reference stays valid after the call.
    for (const GUIFontEntry& e : m_fonts)
        if (e.charSet == charSet && e.faceLength != 0) return e.face;
    static const std::string none;
    return none;
}

void CGUIProject::CreateCharSpaces() {
    // Each space becomes a 512×512 A4R4G4B4 texture with one mip level, named texturespace_0 to
    // texturespace_6. Without a renderer no texture is created and the result is logged as a
    // failure.
    for (uint32_t i = 0; i < kCharSpaces; ++i) {
        CZPH_Texture& t = m_charSpaces[i];
        std::snprintf(t.name, sizeof t.name, "texturespace_%u", i);
        t.mipLevels = 1;
        t.width = kCharSpaceEdge;
        t.height = kCharSpaceEdge;
        t.flags = 5;
        t.format = plat::D3DFMT_A4R4G4B4;
        t.usage = 0;
        const bool ok = m_renderer && plat::SUCCEEDED(m_renderer->TextureManager().CreateTexture(&t, 0));
        Log(ok ? "Creating Char Space 0 Success" : "Creating Char Space 0 Failed");
    }
    // This is set even when creations failed, so Load never tries them again.
    m_charSpacesCreated = 1;
}

void CGUIProject::ReleaseDrawing() {
    if (m_dc) plat::DeleteDC(m_dc);
    for (plat::HGDIOBJ* o : {&m_dib, &m_mainFont, &m_smallFont, &m_miniFont}) {
        if (*o) plat::DeleteObject(*o);
        *o = nullptr;
    }
    m_dc = nullptr;
    m_dibBits = nullptr;
}

void CGUIProject::SetUpDrawing() {
    // Releasing first keeps repeated loads from piling up DCs, bitmaps and fonts from earlier
    // loads.
    ReleaseDrawing();
    m_dc = plat::CreateCompatibleDC(nullptr);
    Log(m_dc ? "DC creation success" : "DC creation failed");
    plat::BITMAPINFO info;
    info.bmiHeader.biWidth = kCharSpaceEdge;
    // The negative height makes the DIB top-down, so m_dibBits starts at the top row of the
    // 512-pixel square.
    info.bmiHeader.biHeight = -kCharSpaceEdge;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = plat::BI_RGB;
    void* bits = nullptr;
    m_dib = plat::CreateDIBSection(m_dc, &info, plat::DIB_RGB_COLORS, &bits, nullptr, 0);
    m_dibBits = static_cast<uint32_t*>(bits);
    Log(m_dib ? "DIB Success" : "DIB Failed");
    Log(m_dibBits ? "BitMap Ptr Success" : "BitMap Ptr Failed");

    // The buffer is cleared before the enumeration, so CreateFonts reports only a face found
    // during this setup.
    g_mingLiuFace[0] = '\0';
    plat::LOGFONTA all;
    all.lfCharSet = plat::DEFAULT_CHARSET;
    // DEFAULT_CHARSET enumerates fonts of every character set. The callback only logs them and
    // records the MingLiU face.
    plat::EnumFontFamiliesExA(m_dc, &all, EnumerateFont, reinterpret_cast<plat::LPARAM>(m_logger), 0);
    CreateFonts();

    // With the DIB selected, GDI drawing on m_dc lands in m_dibBits. White text on a black
    // background over a square cleared to black sets that up for later text drawing.
    Log(plat::SelectObject(m_dc, m_dib) ? "Select Object Success" : "Select Object returns NULL");
    if (plat::SetTextColor(m_dc, 0xFFFFFF) == plat::CLR_INVALID) Log("SetTextColor failed");
    if (plat::SetBkColor(m_dc, 0) == plat::CLR_INVALID) Log("SetBkColor failed");
    if (!plat::PatBlt(m_dc, 0, 0, kCharSpaceEdge, kCharSpaceEdge, plat::BLACKNESS)) Log("PatBlt failed");
}

void CGUIProject::CreateFonts() {
    // The main face comes from the list entry for the selected set, and the mini face from the
    // entry for set 0.
    const std::string mainFace = FaceFor(m_charSet);
    const std::string miniFace = FaceFor(0);
    if (m_logger) {
        m_logger->WriteLine("Selected CharSet is %u", m_charSet);
        m_logger->WriteLine("Selected Char Size is %d", m_charSize);
        m_logger->WriteLine("Font name after enumeration %s", g_mingLiuFace);
        if (g_mingLiuFace[0]) Log("MingLiu or PMingLiu Font Found");
    }
    char face[plat::LF_FACESIZE] = {};
    // Another character set than ANSI takes the system's default face for that set.
    m_mainFont = MakeFont(m_charSize, m_charSet, m_charSet == 0 ? mainFace.c_str() : "");
    // On success the main font stays selected in m_dc. GetTextFace reports the face GDI actually
    // matched, which can differ from the one asked for.
    if (m_mainFont && plat::SelectObject(m_dc, m_mainFont)) {
        plat::GetTextFaceA(m_dc, sizeof face, face);
        if (m_logger) m_logger->WriteLine("m_FontType name %s", face);
    } else {
        Log("m_FontType creation failed");
    }
    // The small font always uses height 12 and the default face, and the mini font height 10 with
    // the set-0 face, whatever set is selected.
    m_smallFont = MakeFont(12, 0, m_defaultFace.c_str());
    m_miniFont = MakeFont(10, 0, miniFace.c_str());
    if (m_miniFont && plat::SelectObject(m_dc, m_miniFont)) {
        plat::GetTextFaceA(m_dc, sizeof face, face);
        if (m_logger) m_logger->WriteLine("m_MiniFontType name %s", face);
        // Reselecting the main font leaves m_dc with it selected once the mini font's face has
        // been read.
        plat::SelectObject(m_dc, m_mainFont);
    } else {
        Log("m_MiniFontType creation failed");
    }
}

void CGUIProject::ReleaseTextures() {
    for (size_t i = 0; i < m_textures.size(); ++i) {
        // Each texture goes back to the manager it came from. Mask i is cleared in the same pass
        // so texture and mask slots stay paired by index.
        if (m_textures[i] && m_textureOwner) m_textureOwner->Release(m_textures[i]);
        m_textures[i] = nullptr;
        m_masks[i].Clear();
    }
    for (CZPH_Texture*& t : m_secondary) {
        if (t && m_textureOwner) m_textureOwner->Release(t);
        t = nullptr;
    }
}

void CGUIProject::LoadMaskedTextures(const std::vector<std::string>& names, CZPH_FileLocator& locator) {
    // Names past the slot count are ignored. Slot i gets the texture named by names[i] and, when a
    // mask name can be formed, the mask found through the locator.
    for (size_t i = 0; i < names.size() && i < m_textures.size(); ++i) {
        m_textures[i] = m_textureOwner->GetTexture(names[i].c_str(), 5, 1, 0, 1);
        std::string mask;
        if (MaskName(names[i], mask)) m_masks[i].Load(mask.c_str(), locator);
    }
}

void CGUIProject::LoadPlainTextures(const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size() && i < m_secondary.size(); ++i)
        m_secondary[i] = m_textureOwner->GetTexture(names[i].c_str(), 5, 1, 0, 1);
}

int32_t CGUIProject::Load(const char* path, CZPH_Renderer* renderer, CZPH_UserShader* userShader,
                          uint32_t expectedKind) {
    m_renderer = renderer;
    m_userShader = userShader;
    // Character spaces are made once and kept, while the DC, bitmap and fonts are rebuilt on every
    // load.
    if (!m_charSpacesCreated) CreateCharSpaces();
    SetUpDrawing();
    // Unless a texture list replaced them, the old textures are released before the file is read,
    // so a load that then fails still leaves them released.
    if (!m_texturesReplaced) ReleaseTextures();

    std::vector<uint8_t> bytes;
    if (!plat::ReadWholeFile(path, bytes)) return 0;
    GUIProjectFile file;
    if (file.Read(bytes.data(), bytes.size(), m_logger) != GUIProjectReadResult::Read) return 0;
    // Files older than version 5 carry no kind, so m_projectKind keeps the kind of the last
    // version-5 load, or 0. An expected kind of 0 accepts any kind.
    if (file.version == 5) m_projectKind = file.kind;
    if (expectedKind != 0 && expectedKind != m_projectKind) return 0;

    CZPH_FileLocator locator;
    locator.ReadFileIndex("FileLoc.dir");
    // Textures from the file's name lists are loaded only when no list replaced them and a
    // renderer is given.
    if (!m_texturesReplaced && renderer) {
        m_textureOwner = &renderer->TextureManager();
        LoadMaskedTextures(file.textures, locator);
        LoadPlainTextures(file.secondary);
    }
    // A replacement by LoadTextureLists covers just this one load.
    m_texturesReplaced = false;
    m_styles = file.styles;

    GUITextureTables tables;
    for (size_t i = 0; i < tables.textures.size(); ++i) {
        tables.textures[i] = m_textures[i];
        // A mask of zero width is passed as null, so objects get no mask instead of an empty one.
        tables.masks[i] = m_masks[i].Width() ? &m_masks[i] : nullptr;
    }
    tables.secondary = m_secondary;
    for (size_t i = 0; i < kCharSpaces; ++i) tables.charSpaces[i] = &m_charSpaces[i];
    // The old tree is destroyed before the new one is built, so the two never exist at once.
    m_tree = {};
    GUITextDrawing drawing;
    // The drawing takes the addresses of the handle fields, while the DIB bits and char size are
    // copied as values.
    drawing.dc = &m_dc;
    drawing.dibBits = m_dibBits;
    drawing.mainFont = &m_mainFont;
    drawing.smallFont = &m_smallFont;
    drawing.miniFont = &m_miniFont;
    drawing.charSize = m_charSize;
    m_tree = BuildGUIProjectTree(file, renderer, tables, userShader, m_logger, drawing);
    // A file whose last record was cut still counts as built; the tree just ends at the cut.
    return 1;
}

void CGUIProject::LoadTextureLists(CZPH_Renderer* renderer, const char* maskedList, const char* plainList) {
    ReleaseTextures();
    // The flag is set even without a renderer, so the next Load neither releases nor reloads the
    // textures and the now empty slots stay empty.
    m_texturesReplaced = true;
    if (!renderer) return;
    m_textureOwner = &renderer->TextureManager();
    CZPH_FileLocator locator;
    locator.ReadFileIndex("FileLoc.dir");
    // The lambda returns an empty list when the locator cannot find the file or it cannot be read.
    // The limit caps the names at 20 masked or 8 plain.
    auto readList = [&](const char* name, size_t limit) {
        std::vector<std::string> names;
        std::string path;
        uint32_t size = 0;
        std::vector<uint8_t> bytes;
        if (plat::SUCCEEDED(locator.FindFile(name, path, size)) && plat::ReadWholeFile(path.c_str(), bytes))
            names = ParseTextureList(bytes.data(), bytes.size(), limit, m_logger);
        return names;
    };
    if (maskedList) LoadMaskedTextures(readList(maskedList, GUIProjectFile::kMaxTextures), locator);
    if (plainList) LoadPlainTextures(readList(plainList, GUIProjectFile::kMaxSecondary));
}
