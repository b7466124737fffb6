#pragma once
#include <cstddef>
#include <cstdint>

// The ten chat macros of the character in play, kept per character in "macro.dat": a header (magic "MVLM"
// stored as a little-endian number, version) and one record per character id {id, count, count macros of
// 250 UTF-16 characters padded with zeros}. Character id 0 means nothing is loaded: the macros can then be
// neither read nor changed.
class CMVL_MacroList {
public:
    static constexpr int32_t kMacros = 10;
    static constexpr int32_t kMacroChars = 250;
    static constexpr uint32_t kMacroBytes = kMacroChars * 2;
    static constexpr uint32_t kMagic = 0x4D564C4Du;     // 'MVLM'
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kHeaderSize = 8;
    static constexpr uint32_t kRecordHeader = 8;
    static constexpr const char* kFileName = "macro.dat";

    CMVL_MacroList() { Clear(); }
    virtual ~CMVL_MacroList() { Clear(); }

    void Clear();
    // 1, also when there is no file (ten empty macros); 0 for character id 0 and when the file is empty,
    // unreadable or not a macro file, the character id then staying 0.
    int32_t LoadMacroFile(uint32_t characterId);
    // The macros as the character's record: its first slots rewritten in place, or a record appended. The
    // file is replaced whole, so a failed write leaves the old one. 1 or 0; 0 without writing when the list
    // holds no macros loaded for that character.
    int32_t SaveMacroFile(uint32_t characterId);
    // The macro's length, its characters copied (not terminated); 0 when none is loaded or index > 9.
    int32_t GetMacro(int32_t index, char16_t* buffer) const;
    // At most 250 characters are kept. 1, or 0 with nothing changed.
    int32_t SetMacro(int32_t index, const char16_t* text, int32_t length);
    // The offset of the character's record from start, or 0 when none lies whole in the image. When
    // tail is given it receives where the walk ended: the image size, or the start of a record that runs
    // past it.
    static uint64_t FindRecord(uint32_t characterId, const uint8_t* image, uint64_t size, uint64_t start,
                               uint64_t* tail = nullptr);

    uint32_t CharacterId() const { return m_characterId; }

private:
    uint32_t m_characterId;
    char16_t m_macros[kMacros][kMacroChars];
    uint32_t m_lengths[kMacros];
};
