/*
 * Keeps one character's ten macros in memory, and stores them as per-character records in one file
 * that all characters share. LoadMacroFile clears the list, walks the file's records with
 * FindRecord and copies the matching record's macros. SaveMacroFile reads the whole file again,
 * rewrites that record in place or appends a new one, then writes the image back whole.
 * m_characterId is the shared state: it is set only by a load that succeeds, and it gates
 * GetMacro, SetMacro and SaveMacroFile, so a load must come first.
 */
#include "client/world/MacroList.h"

#include "platform/core/ByteIO.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/Files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Reads exactly four bytes; the caller must make sure they lie inside the image.
uint32_t ReadU32(const uint8_t* p) { return plat::ByteReader(p, 4).U32(); }

// A file that exists but could not be read, as against one that is not there.
bool FilePresent(const char* name)
{
    FILE* f = plat::OpenFile(name, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// The size is computed in 64 bits, so a damaged count cannot overflow it. For example, count 10
// gives 8 + 10 × 500 = 5008 bytes.
uint64_t RecordSize(uint32_t count) { return CMVL_MacroList::kRecordHeader + uint64_t{count} * CMVL_MacroList::kMacroBytes; }

} // namespace

void CMVL_MacroList::Clear()
{
    m_characterId = 0;
    std::memset(m_macros, 0, sizeof m_macros);
    std::memset(m_lengths, 0, sizeof m_lengths);
}

uint64_t CMVL_MacroList::FindRecord(uint32_t characterId, const uint8_t* image, uint64_t size, uint64_t start,
                                    uint64_t* tail)
{
    uint64_t offset = start;
    while (offset < size) {
        // A record that does not lie whole in the image cannot be read, nor stepped over.
        if (size - offset < kRecordHeader) break;
        // The id sits at the record's start and the count 4 bytes on; the count alone fixes the
        // record's length.
        const uint64_t length = RecordSize(ReadU32(image + offset + 4));
        if (length > size - offset) break;
        // Offset 0 can mean "not found" because the walk starts at the header size, so no record
        // ever lies at 0.
        if (ReadU32(image + offset) == characterId) {
            if (tail) *tail = size;
            return offset;
        }
        offset += length;
    }
    // When the walk stops at a record that runs past the end, tail is that record's start, and
    // SaveMacroFile cuts the image there.
    if (tail) *tail = std::min(offset, size);
    return 0;
}

int32_t CMVL_MacroList::LoadMacroFile(uint32_t characterId)
{
    // Clearing first means every failing return leaves id 0 and empty macros.
    Clear();
    // Id 0 names no character: its macros could be neither used nor saved.
    if (characterId == 0) return 0;
    std::vector<uint8_t> image;
    if (!plat::ReadWholeFile(kFileName, image)) {
        if (FilePresent(kFileName)) {
            plat::OutputDebugStringA("CMVL_MacroLisg::LoadMacroFile() - Error reading file!\n");
            return 0;
        }
        // With no file, the character still counts as loaded with empty macros, so a first save
        // can create the file.
        m_characterId = characterId;
        return 1;
    }
    if (image.empty()) {
        plat::OutputDebugStringA("CMVL_MacroLisg::LoadMacroFile() - File size is 0!\n");
        return 0;
    }
    if (image.size() < 4 || ReadU32(image.data()) != kMagic) {
        plat::OutputDebugStringA("CMVL_MacroLisg::LoadMacroFile() - Bad file header!\n");
        return 0;
    }
    const uint64_t at = FindRecord(characterId, image.data(), image.size(), kHeaderSize);
    if (at != 0) {
        // The count is capped at ten. FindRecord already checked that the full record lies in the
        // image, so the reader's span stays in bounds.
        const uint32_t count = std::min<uint32_t>(ReadU32(image.data() + at + 4), kMacros);
        plat::ByteReader r(image.data() + at + kRecordHeader, uint64_t{count} * kMacroBytes);
        for (uint32_t m = 0; m < count; ++m) {
            for (int32_t c = 0; c < kMacroChars; ++c) m_macros[m][c] = r.U16();
            // The length runs up to the first zero character, or is 250 when there is none.
            m_lengths[m] = static_cast<uint32_t>(std::find(m_macros[m], m_macros[m] + kMacroChars, u'\0') - m_macros[m]);
        }
    }
    m_characterId = characterId;
    return 1;
}

int32_t CMVL_MacroList::SaveMacroFile(uint32_t characterId)
{
    // Macros that were never read for this character would replace the ones it has in the file.
    if (characterId == 0 || characterId != m_characterId) {
        plat::OutputDebugStringA("CMVL_MacroList::SaveMacroFile() - Macros of this character are not loaded!\n");
        return 0;
    }
    std::vector<uint8_t> image;
    const bool exists = plat::ReadWholeFile(kFileName, image);
    // A file that exists but cannot be read is left alone, rather than replaced by a fresh image.
    if (!exists && FilePresent(kFileName)) {
        plat::OutputDebugStringA("CMVL_MacroList::SaveMacroFile() - Error reading file contents!\n");
        return 0;
    }
    const auto writeMacro = [this](plat::ByteWriter& w, int32_t m) {
        for (int32_t c = 0; c < kMacroChars; ++c) w.U16(static_cast<uint16_t>(m_macros[m][c]));
    };
    // An absent or empty file starts as an 8-byte header of magic and version, the size FindRecord
    // starts after.
    if (image.empty()) {
        plat::ByteWriter w;
        w.U32(kMagic);
        w.U32(kVersion);
        image = w.Data();
    } else if (image.size() < 4 || ReadU32(image.data()) != kMagic) {
        plat::OutputDebugStringA("CMVL_MacroList::SaveMacroFile() - Bad file header!\n");
        return 0;
    }
    uint64_t tail = 0;
    const uint64_t at = FindRecord(characterId, image.data(), image.size(), kHeaderSize, &tail);
    if (at != 0) {
        // Rewriting in place keeps every later record at its offset. Only min(count, 10) slots are
        // touched.
        const uint32_t count = std::min<uint32_t>(ReadU32(image.data() + at + 4), kMacros);
        for (uint32_t m = 0; m < count; ++m) {
            plat::ByteWriter w;
            writeMacro(w, static_cast<int32_t>(m));
            // Slot m starts at at + 8 + m × 500.
            std::copy(w.Data().begin(), w.Data().end(), image.begin() + static_cast<std::ptrdiff_t>(at + kRecordHeader + m * kMacroBytes));
        }
    } else {
        // A record that runs past the end cannot be read back; the new one takes its place.
        image.resize(static_cast<size_t>(std::max<uint64_t>(tail, kHeaderSize)));
        // For example, an image of only the 4-byte magic gives tail 4. It is grown to 8, with the
        // version bytes left zero, before the new 5008-byte record is appended.
        plat::ByteWriter w;
        w.U32(characterId);
        w.U32(kMacros);
        for (int32_t m = 0; m < kMacros; ++m) writeMacro(w, m);
        image.insert(image.end(), w.Data().begin(), w.Data().end());
    }
    if (!plat::WriteFileReplacing(kFileName, image)) {
        plat::OutputDebugStringA("CMVL_MacroList::SaveMacroFile() - Error writing entire buffer back to file!\n");
        return 0;
    }
    return 1;
}

int32_t CMVL_MacroList::GetMacro(int32_t index, char16_t* buffer) const
{
    // The buffer must have room for up to 250 characters; no terminator is written.
    if (m_characterId == 0 || index < 0 || index >= kMacros || !buffer) return 0;
    std::copy(m_macros[index], m_macros[index] + m_lengths[index], buffer);
    return static_cast<int32_t>(m_lengths[index]);
}

int32_t CMVL_MacroList::SetMacro(int32_t index, const char16_t* text, int32_t length)
{
    if (m_characterId == 0 || index < 0 || index >= kMacros || !text) return 0;
    // A negative length gives an empty macro, and 300 becomes 250.
    length = std::clamp(length, 0, kMacroChars);
    // Zero-filling keeps the saved slot padded, so a reload finds the same end.
    std::fill(m_macros[index], m_macros[index] + kMacroChars, u'\0');
    std::copy(text, text + length, m_macros[index]);
    m_lengths[index] = static_cast<uint32_t>(length);
    return 1;
}
