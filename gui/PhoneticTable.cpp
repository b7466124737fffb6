/*
 * Parses a binary phonetic table from memory into key and candidate entries, refusing any layout
 * it does not accept, and answers lookups from it. Read checks every field while building a local
 * vector, and replaces the table only after the last byte is accounted for. It then sorts the
 * entries after the 26 single-letter ones by key and records where each first letter's run begins.
 * Collect relies on that order: it starts at the letter's first entry and stops at the first key
 * with another first letter. DisplayKey uses only the 26 leading single-letter entries.
 */
#include "gui/PhoneticTable.h"

#include "Engine/core/FileLocator.h"
#include "Engine/core/LogWriter.h"
#include "platform/core/ByteIO.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsLetter(char16_t c) { return c >= u'a' && c <= u'z'; }

} // namespace

bool PhoneticTable::Read(const uint8_t* data, size_t size, std::string& error) {
    // Clearing first means every refusal below leaves the table empty, because the new entries are
    // moved in only at the end.
    Free();
    plat::ByteReader r(data, size);
    char magic[4] = {};
    r.Bytes(magic, 4);
    const uint32_t version = r.U32();
    const uint32_t count = r.U32();
    // The reader's state is checked once after the three fixed header fields, so a buffer shorter
    // than 12 bytes is refused here with the magic check.
    if (!r.Ok() || std::memcmp(magic, "PYTB", 4) != 0) {
        error = "not a phonetic table";
        return false;
    }
    if (version != kVersion) {
        error = "version " + std::to_string(version);
        return false;
    }
    if (count < kLetters || count > kMaxEntries) {
        error = "entry count " + std::to_string(count);
        return false;
    }
    // Each entry takes at least 4 bytes: a count can promise no more than the data holds.
    if (count > r.Remaining() / 4) {
        error = "entry count past the data";
        return false;
    }
    // The vector is sized from a count already bounded by the data, so a count of 65535 with 100
    // bytes left is refused before anything is allocated.
    std::vector<Entry> entries(count);
    for (uint32_t i = 0; i < count; ++i) {
        Entry& e = entries[i];
        const uint8_t keyLength = r.U8();
        // The length is checked against the remaining bytes before the letters are read. For
        // example, a length of 3 with 2 bytes left is refused.
        if (!r.Ok() || keyLength < 1 || keyLength > kMaxKey || keyLength > r.Remaining()) {
            error = "entry " + std::to_string(i) + ": key length";
            return false;
        }
        for (uint8_t k = 0; k < keyLength; ++k) e.key.push_back(static_cast<char16_t>(r.U8()));
        if (!std::all_of(e.key.begin(), e.key.end(), IsLetter)) {
            error = "entry " + std::to_string(i) + ": a key that is not letters a to z";
            return false;
        }
        // Entry i of the first 26 must be exactly the one-letter key 'a' + i. For example, entry 2
        // must be "c".
        if (i < kLetters && (keyLength != 1 || e.key[0] != u'a' + i)) {
            error = "entry " + std::to_string(i) + ": the single letters do not come first";
            return false;
        }
        const uint16_t n = r.U16();
        // The product is computed in size_t because each candidate takes two bytes. For example, n
        // = 10 needs 20 bytes remaining.
        if (!r.Ok() || n > kMaxCandidates || size_t{n} * 2 > r.Remaining()) {
            error = "entry " + std::to_string(i) + ": candidate count";
            return false;
        }
        e.candidates.resize(n);
        for (uint16_t k = 0; k < n; ++k) e.candidates[k] = static_cast<char16_t>(r.U16());
    }
    // A table with bytes after its last entry is refused, so a wrong count cannot go unnoticed.
    if (r.Remaining() != 0) {
        error = "bytes after the last entry";
        return false;
    }
    m_entries = std::move(entries);
    // Only the tail after the single letters is sorted. The stable sort keeps the file order of
    // equal keys, and lexicographic order groups keys by first letter, with a prefix before its
    // extensions ("zh" before "zha").
    std::stable_sort(m_entries.begin() + kLetters, m_entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });
    BuildIndex();
    return true;
}

bool PhoneticTable::Load(const char* name, CZPH_FileLocator& locator, CZPH_LogWriter* log) {
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (plat::FAILED(locator.LoadFile(name, bytes, size, 1))) {
        Free();
        if (log) log->WriteLine("Phonetic table %s cannot be read", name);
        return false;
    }
    std::string error;
    const bool ok = Read(bytes, size, error);
    locator.ReleaseBuffer(bytes);
    if (!ok && log) log->WriteLine("Phonetic table %s refused: %s", name, error.c_str());
    return ok;
}

void PhoneticTable::BuildIndex() {
    m_hasLetter.fill(false);
    m_first.fill(0);
    // The walk runs from the end down to kLetters, so the last write for a letter is its lowest
    // index. With "ba" at 26 and "bai" at 27, m_first[1] ends as 26.
    for (size_t i = m_entries.size(); i-- > kLetters;) {
        // key[0] is a letter a to z because Read refuses any other key, so the index lies in
        // 0..25.
        const size_t letter = static_cast<size_t>(m_entries[i].key[0] - u'a');
        m_hasLetter[letter] = true;
        m_first[letter] = static_cast<int32_t>(i);
    }
}

void PhoneticTable::Free() {
    m_entries.clear();
    m_hasLetter.fill(false);
    m_first.fill(0);
}

std::u16string PhoneticTable::Collect(const std::u16string& key, uint8_t mode) const {
    std::u16string out;
    // A key that is empty or does not start with a to z yields no candidates, and so does a letter
    // with no multi-letter entries.
    if (key.empty() || !IsLetter(key[0])) return out;
    const size_t letter = static_cast<size_t>(key[0] - u'a');
    if (!m_hasLetter[letter]) return out;
    // Because the tail is sorted, all keys sharing the first letter are contiguous. The loop ends
    // at the first key whose first letter differs.
    for (size_t i = static_cast<size_t>(m_first[letter]); i < m_entries.size(); ++i) {
        const std::u16string& k = m_entries[i].key;
        if (k.empty()) continue;
        if (k[0] != key[0]) break;
        bool match = false;
        // In prefix mode, compare(0, key.size(), key) is zero only when k starts with key. The
        // first-and-last mode ignores key's middle: "zg" matches "zhang", and a one-letter key
        // matches nothing.
        if (mode == kPrefix) match = k.compare(0, key.size(), key) == 0;
        else if (mode == kExact) match = k == key;
        else if (mode == kFirstAndLast) match = key.size() >= 2 && k.back() == key[1];
        if (!match) continue;
        const std::u16string& c = m_entries[i].candidates;
        // Only the room left is appended, and the loop stops once it is full, so the subtraction
        // never goes below zero. With 4990 collected, an entry of 20 adds 10 and the loop ends.
        out.append(c, 0, std::min(c.size(), kMaxCandidates - out.size()));
        if (out.size() == kMaxCandidates) break;
    }
    return out;
}

std::u16string PhoneticTable::DisplayKey(const std::u16string& key) const {
    std::u16string out;
    for (char16_t c : key) {
        const size_t i = static_cast<size_t>(c - u'a');
        // IsLetter is tested first, so a character below 'a' never indexes the table. The size
        // check covers an empty table, and a letter whose entry has no candidates is shown as
        // itself.
        const bool shown = IsLetter(c) && i < m_entries.size() && !m_entries[i].candidates.empty();
        out += shown ? m_entries[i].candidates : std::u16string(1, c);
    }
    return out;
}
