#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CZPH_LogWriter;

// The records of a UI project file (".prj", versions 1 to 5) as read from disk, before any object is built.
// Texture coordinates stay in the file's corner order: top-left, top-right, bottom-right, bottom-left.
using GUIQuadCoords = std::array<float, 8>;

struct GUIStyleRecord {
    uint32_t colour = 0;
    GUIQuadCoords texCoords{};
    uint32_t textureIndex = 0;
    uint32_t fourth = 0;          // kept, never read by the runtime
};

// Read for every object record; the object's name is read and dropped.
struct GUIObjectHeader {
    std::array<float, 12> corners{};   // (x, y, z) of top-left, top-right, bottom-left, bottom-right
    uint32_t layoutFlags = 0;
    uint32_t eventId = 0;
    uint32_t colour = 0;
    uint32_t enabled = 0;
    uint32_t container = 0;
    uint32_t textureIndex = 0;
    int32_t textureKind = -1;          // -1 none, 0 project texture, 2 secondary, 3 character space
    uint32_t shown = 0;
};

struct GUITextBoxRecord {
    uint32_t editable = 0;
    GUIQuadCoords texCoords{};
    uint32_t caretColour = 0;
    uint32_t highlightColour = 0;
    uint32_t textColour = 0;
    int32_t leftMargin = 0;
    int32_t charGap = 0;
    int32_t topMargin = 0;
    uint32_t password = 0;
    int32_t maxLength = -1;
    int32_t maxLines = 0;
    uint32_t hoverMode = 0;
    uint32_t flags = 0;                // plain text boxes from version 3
    uint32_t centring = 0;             // from version 2
};

enum GUIRecordType : uint32_t {
    kGUIRecImage = 0,
    kGUIRecButton = 1,
    kGUIRecCheckBox = 2,
    kGUIRecRadioButton = 3,
    kGUIRecScrollBar = 4,
    kGUIRecHScrollBar = 5,
    kGUIRecGauge = 6,
    kGUIRecHGauge = 7,
    kGUIRecTextBox = 8,
    kGUIRecScrollTextBox = 10,
    kGUIRecSlider = 11,
    kGUIRecHSlider = 12,
    kGUIRecIconSlot = 13,
    kGUIRecPush = 100,
    kGUIRecPop = 101,
};

// One record; which fields carry data depends on the type. A type code the file format does not know is
// kept with no data: the word after it is the next record's type.
struct GUIProjectRecord {
    uint32_t type = 0;
    GUIObjectHeader header;
    GUIQuadCoords coords{};            // image, gauges, icon slot; normal or unchecked of buttons and boxes
    GUIQuadCoords coords2{};           // pressed or checked
    uint32_t colour = 0;               // gauge fill colour, icon slot outline colour
    GUIQuadCoords fillCoords{};        // horizontal gauge from version 4
    uint32_t fillTextureIndex = 0;
    int32_t fillTextureKind = -1;
    GUIObjectHeader innerHeader;       // the scrolling text box's inner box
    GUITextBoxRecord textBox;
    uint32_t scrollBarKind = 0;        // 0 none, 1 left, 2 right
    uint32_t layerCount = 0;           // icon slot
    int32_t countBoxSpace = -1;        // icon slot: character space of the count box, -1 none
    GUIQuadCoords countBoxCoords{};

    bool IsObject() const;
};

enum class GUIProjectReadResult { Read, Unreadable, UnknownVersion };

struct GUIProjectFile {
    static constexpr uint32_t kMaxTextures = 20;
    static constexpr uint32_t kMaxSecondary = 8;
    static constexpr uint32_t kStyleCount = 20;
    static constexpr size_t kNameSize = 50;
    static constexpr size_t kStyleSize = 44;

    uint32_t head = 0;
    uint32_t version = 0;
    uint32_t kind = 0;                 // only version 5 files carry it
    std::vector<std::string> textures;     // at most 20: further names are skipped
    std::vector<std::string> secondary;    // at most 8
    std::array<GUIStyleRecord, kStyleCount> styles{};
    std::vector<GUIProjectRecord> records;
    bool recordsCut = false;           // the last record ended inside its data and was dropped

    // A file that ends inside its header (up to and with the styles) is Unreadable; one whose version is not
    // 1 to 5 is UnknownVersion. A record cut short ends the list there. Skipped names and a cut record are
    // logged when a log is given.
    GUIProjectReadResult Read(const uint8_t* data, size_t size, CZPH_LogWriter* log);
};
