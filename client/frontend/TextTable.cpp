/*
 * Turns a text id into UTF-16 display text. Format, Format2 and FormatText pass up to kMaxValues
 * 32-bit values. Fetch gets the text from the tip table, or from the string table through a small
 * per-bucket cache. FormatTemplate expands texts that start with "(": a "(body)" followed by
 * comma-separated tags, where FillSlot fills one slot per tag, from the next value, from the
 * buffer set by SetBuffer, or by setting the placeholder order. Errors record a code and a value,
 * and m_debugLevel decides whether they appear as marker text or make the call return -1. A "%c"
 * colour code sets m_colour and m_colourPending and writes no text.
 */
#include "client/frontend/TextTable.h"

#include "diag/MVL_PerfMonitor.h"
#include "platform/core/Clock.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Copies only as many units as fit and advances pos, so callers can chain puts and use pos as the
// count written; the excess is dropped.
void Put(char16_t* dest, uint32_t destSize, uint32_t& pos, const char16_t* units, uint32_t n) {
    for (uint32_t i = 0; i < n && pos < destSize; ++i) dest[pos++] = units[i];
}

// Each ASCII byte is widened to one unit.
void PutAscii(char16_t* dest, uint32_t destSize, uint32_t& pos, const char* text) {
    for (; *text && pos < destSize; ++text) dest[pos++] = static_cast<unsigned char>(*text);
}

// Gives one hex digit's value, or -1 for any other unit; callers treat -1 as not hex.
int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// Placeholder type of the unit after a "%": 0 "d", 1 "u", 2 "s", 3..11 "1".."9" (zero-padded digits); -1 none.
int PlaceholderType(char16_t c) {
    if (c == u'd') return 0;
    if (c == u'u') return 1;
    if (c == u's') return 2;
    // '3' gives type 5, which FillSlot prints with at least 5 - 2 = 3 digits, e.g. 7 as "007".
    if (c >= u'1' && c <= u'9') return 3 + (c - u'1');
    return -1;
}

// A prefix match, so "VALUE" matches "VAL" and "ORDER=10" matches "ORDER=".
bool StartsWith(const char* tag, const char* keyword) { return std::strncmp(tag, keyword, std::strlen(keyword)) == 0; }

} // namespace

// A null text or a length of zero or less empties the buffer; a longer text is cut to
// kTextCapacity.
void CMVL_TextTable::SetBuffer(const char16_t* text, int32_t length) {
    const uint32_t n = text && length > 0 ? std::min<uint32_t>(static_cast<uint32_t>(length), kTextCapacity) : 0;
    std::copy_n(text, n, m_buffer.units.begin());
    m_buffer.length = n;
}

int32_t CMVL_TextTable::Format(uint32_t id, char16_t* dest, uint32_t destSize, uint32_t count, ...) {
    // Only the low byte of count is used, capped at kMaxValues; each argument is read as uint32_t,
    // so callers must pass 32-bit values.
    const uint32_t n = std::min<uint32_t>(count & 0xFF, kMaxValues);
    uint32_t values[kMaxValues] = {};
    va_list args;
    va_start(args, count);
    for (uint32_t i = 0; i < n; ++i) values[i] = va_arg(args, uint32_t);
    va_end(args);
    return FormatText(id, dest, destSize, static_cast<uint8_t>(n), values);
}

int32_t CMVL_TextTable::Format2(uint32_t id, uint32_t first, uint32_t second, char16_t* dest, uint32_t destSize) {
    const uint32_t values[2] = {first, second};
    return FormatText(id, dest, destSize, 2, values);
}

int32_t CMVL_TextTable::FormatText(uint32_t id, char16_t* dest, uint32_t destSize, uint8_t count, const uint32_t* values) {
    // The error and colour state is reset on each call, so it describes only the latest text.
    m_errorCode = 0;
    m_errorValue = 0;
    m_colourPending = 0;
    // A null dest is treated as size 0, so every put below writes nothing.
    if (!dest) destSize = 0;
    Text text;
    int32_t result = 0;
    if (!Fetch(id, text, dest, destSize, result)) return result;

    uint32_t written = 0;
    // Only texts that open with "(" are templates; others are copied as they are.
    if (text.length > 0 && text.units[0] == u'(') {
        written = FormatTemplate(text, dest, destSize, values ? std::min<uint32_t>(count, kMaxValues) : 0, values);
    } else {
        Put(dest, destSize, written, text.units.data(), text.length);
    }
    // Debug level 3 appends the id, e.g. "[1234]", after the text.
    if (m_debugLevel >= 3) {
        char mark[16];
        std::snprintf(mark, sizeof mark, "[%u]", id);
        PutAscii(dest, destSize, written, mark);
    }
    // At level 0 any recorded error makes the call return -1 even though text was written; higher
    // levels return the count so the error markers show.
    if (m_errorCode != 0 && m_debugLevel == 0) return -1;
    return static_cast<int32_t>(written);
}

bool CMVL_TextTable::Fetch(uint32_t id, Text& text, char16_t* dest, uint32_t destSize, int32_t& result) {
    // length goes in as the room in text.units and comes back as the fetched length.
    uint32_t length = kTextCapacity;
    int32_t found = 0;
    if (m_tipMode) {
        found = m_table ? m_table->GetTipString(id, text.units.data(), &length) : 0;
    } else {
        g_PerfMonitor.Begin(CMVL_PerfMonitor::kStringTable);
        // Only string-table texts are cached, and tips are fetched every time; a hit refreshes
        // lastUse and reports 1 to the performance monitor.
        for (CacheEntry& e : m_cache[id % kBuckets]) {
            if (e.used && e.id == id) {
                e.lastUse = plat::GetTickCount();
                text = e.text;
                g_PerfMonitor.End(CMVL_PerfMonitor::kStringTable, 1);
                return true;
            }
        }
        found = m_table ? m_table->GetString(id, text.units.data(), &length) : 0;
        g_PerfMonitor.End(CMVL_PerfMonitor::kStringTable, 0);
    }
    // An absent id leaves the length as it was; a present but empty text sets it to 0.
    const bool empty = length == 0;
    // Below level 2, a missing text gives -1 and an empty one gives 0, with nothing written; from
    // level 2, "ERR_STR_<id>" is written and its length returned.
    if (!found || empty) {
        m_errorCode = empty ? kErrEmptyText : kErrMissingText;
        if (m_debugLevel < 2) {
            result = empty ? 0 : -1;
        } else {
            char missing[24];
            std::snprintf(missing, sizeof missing, "ERR_STR_%u", id);
            uint32_t pos = 0;
            PutAscii(dest, destSize, pos, missing);
            result = static_cast<int32_t>(pos);
        }
        return false;
    }
    // The length is capped in case the table reports more than the buffer holds.
    text.length = std::min(length, kTextCapacity);
    if (!m_tipMode) Remember(id, text);
    return true;
}

// The bucket is searched in order: an entry that already holds the id only has its time refreshed,
// and otherwise the first unused entry is taken.
void CMVL_TextTable::Remember(uint32_t id, const Text& text) {
    auto& bucket = m_cache[id % kBuckets];
    CacheEntry* target = nullptr;
    for (CacheEntry& e : bucket) {
        if (e.used && e.id == id) {
            e.lastUse = plat::GetTickCount();
            return;
        }
        if (!e.used) {
            target = &e;
            break;
        }
    }
    // When every entry is in use, the one with the smallest lastUse is replaced.
    if (!target) {
        target = &bucket[0];
        for (CacheEntry& e : bucket)
            if (e.lastUse < target->lastUse) target = &e;
    }
    target->id = id;
    target->text = text;
    target->used = 1;
    target->lastUse = plat::GetTickCount();
}

// The slot shows "ERROR" while the code and the offending value are kept for the caller.
void CMVL_TextTable::Fail(uint32_t code, uint32_t value, Text& slot) {
    static const char16_t kError[] = u"ERROR";
    std::copy_n(kError, 5, slot.units.begin());
    slot.length = 5;
    m_errorCode = code;
    m_errorValue = value;
}

namespace {

// A name longer than the slot is cut to kTextCapacity units.
void Assign(std::array<char16_t, CMVL_TextTable::kTextCapacity>& units, uint32_t& length, std::u16string_view text) {
    length = static_cast<uint32_t>(std::min<size_t>(text.size(), units.size()));
    std::copy_n(text.begin(), length, units.begin());
}

} // namespace

// Checks the player's own character first. With entityFirst it then checks the entity tables, and
// otherwise the character names. It falls back to guild names looked up with 1, and returns false
// when none has the id.
bool CMVL_TextTable::FindName(uint32_t id, Text& slot, bool entityFirst) {
    if (!m_data) return false;
    // NAME counts a name up to its terminating zero and at most 20 units; PLAYER takes it whole.
    auto entityName = [&](std::u16string_view name) {
        size_t n = 0;
        while (n < name.size() && n < 20 && name[n] != 0) ++n;
        Assign(slot.units, slot.length, name.substr(0, n));
    };
    if (id == m_data->GetOwnCharacterId()) {
        if (entityFirst) entityName(m_data->GetOwnCharacterName());
        else Assign(slot.units, slot.length, m_data->GetOwnCharacterName());
        return true;
    }
    std::u16string_view name;
    if (entityFirst) {
        if (const char16_t* field = m_data->FindEntityName(id)) {
            // The fixed field is viewed as 20 units and cut at its first zero.
            entityName(std::u16string_view(field, 20));
            return true;
        }
        // LookupEntityName is given room for 20 units, and its reported length is capped at 20.
        uint32_t length = 20;
        if (m_data->LookupEntityName(id, slot.units.data(), &length)) {
            slot.length = std::min<uint32_t>(length, 20);
            return true;
        }
    } else if (m_data->FindCharacterName(id, name)) {
        Assign(slot.units, slot.length, name);
        return true;
    }
    if (m_data->FindGuildName(id, 1, name)) {
        Assign(slot.units, slot.length, name);
        return true;
    }
    return false;
}

// Tags that take a value read values[next] and advance next. Once the values run out those tags
// leave the slot empty; only ORDER= and BUFFER work without a value.
void CMVL_TextTable::FillSlot(const char* tag, Text& slot, uint32_t valueCount, const uint32_t* values, uint32_t& next,
                              std::array<uint32_t, kMaxValues>& order, bool& bufferSeen, const int* types,
                              uint32_t slotIndex) {
    // Each keyword maps to the type number passed to GetItemName and to the error recorded when no
    // name is found.
    static const struct { const char* keyword; uint32_t type; uint32_t error; } kEntries[] = {
        {"SKILL", 3, kErrSkill}, {"POWER", 2, kErrPower}, {"STANCE", 1, kErrStance},
        {"ITEM", 0, kErrItem},   {"EFFECT", 4, kErrEffect}, {"ICON", 5, kErrIcon},
    };
    auto itemName = [&](uint32_t id, uint32_t type) {
        uint32_t length = kTextCapacity;
        if (!m_table || !m_table->GetItemName(id, type, slot.units.data(), &length)) return false;
        slot.length = std::min(length, kTextCapacity);
        return true;
    };

    if (next < valueCount) {
        const uint32_t value = values[next];
        // The placeholder type at this slot's index picks the form: 1 prints unsigned, 3 and above
        // zero-padded (type 4 prints 5 as "05"), and 0 or -1 signed.
        if (StartsWith(tag, "VAL")) {
            ++next;
            const int type = types[slotIndex];
            char digits[24];
            if (type == 1) std::snprintf(digits, sizeof digits, "%u", value);
            else if (type >= 3) std::snprintf(digits, sizeof digits, "%.*u", type - 2, value);
            else std::snprintf(digits, sizeof digits, "%d", static_cast<int32_t>(value));
            slot.length = 0;
            for (const char* d = digits; *d; ++d) slot.units[slot.length++] = static_cast<char16_t>(*d);
            return;
        }
        if (StartsWith(tag, "STRING")) {
            ++next;
            uint32_t length = kTextCapacity;
            if (m_table && m_table->GetString(value, slot.units.data(), &length)) slot.length = std::min(length, kTextCapacity);
            else Fail(kErrString, value, slot);
            return;
        }
        for (const auto& e : kEntries) {
            if (StartsWith(tag, e.keyword)) {
                ++next;
                if (!itemName(value, e.type)) Fail(e.error, value, slot);
                return;
            }
        }
        if (StartsWith(tag, "NAME")) {
            ++next;
            if (!FindName(value, slot, true)) Fail(kErrName, value, slot);
            return;
        }
    }
    // Each hex digit after "ORDER=" names the slot that the next placeholder shows, so "ORDER=10"
    // swaps the first two. A non-hex unit records kErrOrder and keeps that entry's default.
    if (StartsWith(tag, "ORDER=")) {
        uint32_t entry = 0;
        for (const char* c = tag + 6; *c && entry < kMaxValues; ++c, ++entry) {
            const int digit = HexValue(static_cast<unsigned char>(*c));
            if (digit < 0) m_errorCode = kErrOrder;
            else order[entry] = static_cast<uint32_t>(digit);
        }
        return;
    }
    // bufferSeen lets placeholders past the value count still print during output.
    if (StartsWith(tag, "BUFFER")) {
        bufferSeen = true;
        if (m_buffer.length == 0) {
            static const char16_t kError[] = u"ERROR";
            std::copy_n(kError, 5, slot.units.begin());
            slot.length = 5;
            m_errorCode = kErrBuffer;
        } else {
            slot = m_buffer;
        }
        return;
    }
    // The remaining tags all need a value; without one the slot stays empty.
    if (next >= valueCount) return;
    const uint32_t value = values[next];
    if (StartsWith(tag, "GUILD")) {
        ++next;
        std::u16string_view name;
        if (m_data && m_data->FindGuildName(value, 0, name)) Assign(slot.units, slot.length, name);
        else Fail(kErrGuild, value, slot);
    } else if (StartsWith(tag, "PLAYER")) {
        ++next;
        if (!FindName(value, slot, false)) Fail(kErrPlayer, value, slot);
    } else if (StartsWith(tag, "UTCTIME")) {
        ++next;
        // The value is taken as seconds for localtime_r. The hour offset is tm_gmtoff divided by
        // 3600 and truncated, so an offset of 19800 s shows as "+5GMT".
        const std::time_t when = static_cast<std::time_t>(value);
        std::tm local{};
        char text[96] = {};
        if (localtime_r(&when, &local)) {
            const size_t n = std::strftime(text, 64, "%b %d, %H:%M", &local);
            const long hours = local.tm_gmtoff / 3600;
            std::snprintf(text + n, sizeof text - n, hours < 0 ? " (-%ldGMT)" : " (+%ldGMT)", hours < 0 ? -hours : hours);
        }
        slot.length = 0;
        for (const char* c = text; *c; ++c) slot.units[slot.length++] = static_cast<unsigned char>(*c);
    } else if (StartsWith(tag, "CLANUPGRADE")) {
        ++next;
        if (!itemName(value, 6)) Fail(kErrClanUpgrade, value, slot);
    } else {
        // An unrecognised tag shows "NULL" and records kErrUnknownTag.
        static const char16_t kNull[] = u"NULL";
        std::copy_n(kNull, 4, slot.units.begin());
        slot.length = 4;
        m_errorCode = kErrUnknownTag;
    }
}

// Works in three passes over the text: it collects the placeholder types in the body, fills one
// slot per tag, and then writes the body with the placeholders replaced.
uint32_t CMVL_TextTable::FormatTemplate(const Text& text, char16_t* dest, uint32_t destSize,
                                        uint32_t valueCount, const uint32_t* values) {
    const uint32_t length = text.length;
    const char16_t* t = text.units.data();
    std::array<Text, kMaxValues> slots;
    std::array<uint32_t, kMaxValues> order;
    for (uint32_t i = 0; i < kMaxValues; ++i) order[i] = i;

    // Body: the placeholder types, and where the body ends.
    int types[kMaxValues];
    std::fill_n(types, kMaxValues, -1);
    uint32_t typed = 0;
    uint32_t bodyEnd = length;
    // Scanning starts after "(", and a "%" pair is skipped as two units so that "%)" does not end
    // the body. Only recognised placeholder types take a types entry, in order of appearance.
    for (uint32_t i = 1; i < length;) {
        if (t[i] == u'%') {
            if (i + 1 < length) {
                const int type = PlaceholderType(t[i + 1]);
                if (type >= 0 && typed < kMaxValues) types[typed++] = type;
            }
            i += 2;
        } else if (t[i] == u')') {
            bodyEnd = i;
            break;
        } else {
            ++i;
        }
    }

    // Tags: from the second unit after the ")", separated by ",", one slot each.
    uint32_t next = 0;
    bool bufferSeen = false;
    // Tags start two units after ")", past one separator unit, so "(Got %d %s):VAL,ITEM" gives the
    // tags "VAL" and "ITEM". Spaces are dropped and each unit is narrowed to its low byte.
    if (bodyEnd + 2 < length) {
        uint32_t pos = bodyEnd + 2;
        for (uint32_t slot = 0; slot < kMaxValues; ++slot) {
            char tag[kTextCapacity + 1];
            uint32_t n = 0;
            for (; pos < length && t[pos] != u','; ++pos)
                if (t[pos] != u' ') tag[n++] = static_cast<char>(t[pos] & 0xFF);
            tag[n] = '\0';
            FillSlot(tag, slots[slot], valueCount, values, next, order, bufferSeen, types, slot);
            // Stops after the last tag or after kMaxValues slots.
            if (pos >= length) break;
            ++pos;
        }
    }

    // Output.
    const uint32_t end = std::min(length, destSize);
    uint32_t written = 0;
    uint32_t placeholder = 0;
    for (uint32_t i = 1; i < end && written < destSize;) {
        const char16_t u = t[i];
        if (u == u')') break;
        if (u != u'%' || i + 1 >= end) {
            dest[written++] = u;
            ++i;
            continue;
        }
        const char16_t what = t[i + 1];
        // "%%", "%(" and "%)" write their second unit literally.
        if (what == u'%' || what == u'(' || what == u')') {
            dest[written++] = what;
            i += 2;
            continue;
        }
        // "%c" followed by six hex digits sets an opaque colour and writes nothing, e.g.
        // "%cFF8000" gives 0xFFFF8000; if any of the six is not hex, the pair is counted as a
        // placeholder instead.
        if (what == u'c' && i + 8 <= end) {
            uint32_t rgb = 0;
            bool hex = true;
            for (uint32_t k = 0; k < 6 && hex; ++k) {
                const int d = HexValue(t[i + 2 + k]);
                hex = d >= 0;
                rgb = rgb << 4 | static_cast<uint32_t>(d < 0 ? 0 : d);
            }
            if (hex) {
                m_colour = 0xFF000000u | rgb;
                m_colourPending = 1;
                i += 8;
                continue;
            }
        }
        i += 2;
        // Every other "%" pair is a placeholder numbered in order of appearance; order maps that
        // number to a slot, and the pair is skipped when the number exceeds valueCount and no
        // BUFFER tag was seen.
        const uint32_t number = placeholder++;
        if (number >= kMaxValues || (number > valueCount && !bufferSeen)) continue;
        const uint32_t s = order[number];
        Put(dest, destSize, written, slots[s].units.data(), slots[s].length);
        // Debug level 3 appends values[s] in brackets after the slot's text.
        if (m_debugLevel >= 3 && valueCount > 0 && s < valueCount) {
            char mark[16];
            std::snprintf(mark, sizeof mark, "[%u]", values[s]);
            PutAscii(dest, destSize, written, mark);
        }
    }
    return written;
}
