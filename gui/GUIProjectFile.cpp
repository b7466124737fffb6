/*
 * Parses a project file from memory with a byte reader. It reads head and version words, a kind
 * word from version 5, two tables of 50-byte names and twenty style records, then records until
 * fewer than four bytes remain. Each record starts with a type word. Object types read a shared
 * header and then data whose layout depends on the type and version, while push, pop and unknown
 * types read nothing more. The reader's Ok state is checked after whole groups of reads, so one
 * check covers a header, a name table or a record.
 */
#include "gui/GUIProjectFile.h"

#include "Engine/core/LogWriter.h"
#include "platform/core/ByteIO.h"

namespace {

void ReadCoords(plat::ByteReader& r, GUIQuadCoords& out) {
    for (float& f : out) f = r.F32();
}

void ReadHeader(plat::ByteReader& r, GUIObjectHeader& h) {
    for (float& f : h.corners) f = r.F32();
    // The 50-byte object name is skipped, so only the fields after it are kept.
    r.Skip(GUIProjectFile::kNameSize);
    h.layoutFlags = r.U32();
    h.eventId = r.U32();
    h.colour = r.U32();
    h.enabled = r.U32();
    h.container = r.U32();
    h.textureIndex = r.U32();
    h.textureKind = r.I32();
    h.shown = r.U32();
}

void ReadTextBox(plat::ByteReader& r, GUITextBoxRecord& t) {
    t.editable = r.U32();
    ReadCoords(r, t.texCoords);
    t.caretColour = r.U32();
    t.highlightColour = r.U32();
    t.textColour = r.U32();
    t.leftMargin = r.I32();
    t.charGap = r.I32();
    t.topMargin = r.I32();
    t.password = r.U32();
    t.maxLength = r.I32();
    t.maxLines = r.I32();
    t.hoverMode = r.U32();
}

// The data after the type word; the reader fails when the file ends inside it.
void ReadRecordData(plat::ByteReader& r, uint32_t version, GUIProjectRecord& rec) {
    if (!rec.IsObject()) return;
    ReadHeader(r, rec.header);
    switch (rec.type) {
    case kGUIRecImage:
        ReadCoords(r, rec.coords);
        break;
    case kGUIRecButton:
    case kGUIRecCheckBox:
        ReadCoords(r, rec.coords);
        ReadCoords(r, rec.coords2);
        break;
    case kGUIRecGauge:
        ReadCoords(r, rec.coords);
        rec.colour = r.U32();
        break;
    case kGUIRecHGauge:
        ReadCoords(r, rec.coords);
        rec.colour = r.U32();
        // Fill data exists only from version 4; older horizontal gauge records end after the
        // colour.
        if (version >= 4) {
            ReadCoords(r, rec.fillCoords);
            rec.fillTextureIndex = r.U32();
            rec.fillTextureKind = r.I32();
        }
        break;
    case kGUIRecTextBox:
        ReadTextBox(r, rec.textBox);
        // The flags word appears from version 3 and the centring word from version 2, since
        // versions run from 1 to 5.
        if (version >= 3) rec.textBox.flags = r.U32();
        if (version != 1) rec.textBox.centring = r.U32();
        break;
    case kGUIRecScrollTextBox:
        // A scrolling box carries a second header for its inner text box, and its text-box data
        // has no flags word.
        ReadHeader(r, rec.innerHeader);
        ReadTextBox(r, rec.textBox);
        if (version != 1) rec.textBox.centring = r.U32();
        rec.scrollBarKind = r.U32();
        break;
    case kGUIRecIconSlot:
        ReadCoords(r, rec.coords);
        rec.colour = r.U32();
        rec.layerCount = r.U32();
        rec.countBoxSpace = r.I32();
        ReadCoords(r, rec.countBoxCoords);
        break;
    default:   // radio buttons, scroll bars and sliders take everything from the styles
        break;
    }
}

// Names past the table's size are skipped so that the styles after them still line up.
void ReadNames(plat::ByteReader& r, uint32_t limit, const char* what, std::vector<std::string>& out,
               CZPH_LogWriter* log) {
    const uint32_t count = r.U32();
    // Each name takes 50 bytes, so with 100 bytes left at most 2 names fit. A larger count, or a
    // failed count read, is treated as a file cut inside its header.
    if (!r.Ok() || count > r.Remaining() / GUIProjectFile::kNameSize) {
        // Skipping one byte more than remains runs the reader past the end, and Read's Ok check
        // then reports the file as Unreadable.
        r.Skip(r.Remaining() + 1);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        std::string name = r.FixedString(GUIProjectFile::kNameSize);
        // Names past the limit are still read, so the reader's position moves past them.
        if (i < limit) out.push_back(std::move(name));
    }
    if (count > limit && log) log->WriteLine("GUIRunTime: %u %s named, the first %u kept", count, what, limit);
}

} // namespace

bool GUIProjectRecord::IsObject() const {
    switch (type) {
    case kGUIRecImage:
    case kGUIRecButton:
    case kGUIRecCheckBox:
    case kGUIRecRadioButton:
    case kGUIRecScrollBar:
    case kGUIRecHScrollBar:
    case kGUIRecGauge:
    case kGUIRecHGauge:
    case kGUIRecTextBox:
    case kGUIRecScrollTextBox:
    case kGUIRecSlider:
    case kGUIRecHSlider:
    case kGUIRecIconSlot:
        return true;
    default:
        return false;
    }
}

GUIProjectReadResult GUIProjectFile::Read(const uint8_t* data, size_t size, CZPH_LogWriter* log) {
    *this = GUIProjectFile{};
    plat::ByteReader r(data, size);
    head = r.U32();
    version = r.U32();
    // Fewer than eight bytes means the head and version words could not both be read.
    if (!r.Ok()) return GUIProjectReadResult::Unreadable;
    if (version < 1 || version > 5) return GUIProjectReadResult::UnknownVersion;
    // The version is checked before the kind is read, so unknown versions never read it.
    if (version == 5) kind = r.U32();
    ReadNames(r, kMaxTextures, "textures", textures, log);
    ReadNames(r, kMaxSecondary, "secondary textures", secondary, log);
    for (GUIStyleRecord& s : styles) {
        s.colour = r.U32();
        ReadCoords(r, s.texCoords);
        s.textureIndex = r.U32();
        s.fourth = r.U32();
    }
    if (!r.Ok()) {
        // The name lists are emptied so an Unreadable result exposes no partial tables.
        textures.clear();
        secondary.clear();
        return GUIProjectReadResult::Unreadable;
    }

    // One to three trailing bytes are ignored, since they cannot hold a type word.
    while (r.Remaining() >= 4) {
        GUIProjectRecord rec;
        rec.type = r.U32();
        ReadRecordData(r, version, rec);
        // A cut record is dropped while the records before it stay, and the result is still Read.
        if (!r.Ok()) {
            recordsCut = true;
            if (log) log->WriteLine("GUIRunTime: record of type %u cut short, the tree ends there", rec.type);
            break;
        }
        records.push_back(rec);
    }
    return GUIProjectReadResult::Read;
}
