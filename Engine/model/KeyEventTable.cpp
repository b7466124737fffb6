/*
 * Keeps lists of timed engine events, one list per animation or effect, converts them to and from
 * the little-endian track format, and fires the events that fall in a time window. WriteTrack and
 * ReadFromBuffer mirror each other field for field, so tracks written by WriteRangeToFile read
 * back into the same slots. FireKeyEvents is separate from the table, works on a single track, and
 * relies on its events being in ascending time.
 */
#include "Engine/model/KeyEventTable.h"

#include <utility>

namespace {

// Each event becomes one 20-byte record, which is the kEventSize that ReadFromBuffer checks
// against.
void WriteTrack(plat::ByteWriter& file, const CZPH_KeyEventTrack& track) {
    file.U32(static_cast<uint32_t>(track.events.size()));
    for (const CZPH_KeyEvent& e : track.events) {
        file.U32(e.event.type);
        file.U32(e.event.arg1.U32());
        file.U32(e.event.arg2.U32());
        file.U32(e.event.arg3.U32());
        file.F32(e.time);
    }
}

} // namespace

void CZPH_KeyEventTable::Grow(int32_t n) {
    if (n > 0)
        m_tracks.resize(m_tracks.size() + static_cast<size_t>(n));
}

void CZPH_KeyEventTable::RemoveAt(int32_t index) {
    if (m_tracks.size() == 1) {
        m_tracks.clear();
        return;
    }
    if (Valid(index))
        m_tracks.erase(m_tracks.begin() + index);
}

void CZPH_KeyEventTable::Swap(int32_t a, int32_t b) {
    if (Valid(a) && Valid(b))
        std::swap(m_tracks[static_cast<size_t>(a)], m_tracks[static_cast<size_t>(b)]);
}

plat::HRESULT CZPH_KeyEventTable::ReadFromBuffer(const uint8_t* buffer, size_t size, int32_t first) {
    if (m_tracks.empty())
        return plat::S_OK;
    plat::ByteReader r(buffer, size);
    const uint32_t n = r.U32();
    // Every track takes at least its 4-byte count, so a larger track count cannot be true.
    if (!r.Ok() || n > r.Remaining() / 4 || first < 0)
        return plat::E_FAIL;
    // The 64-bit sum cannot wrap. With first 0 this check is skipped, because the table is rebuilt
    // to exactly n tracks below.
    if (first > 0 && static_cast<uint64_t>(first) + n > m_tracks.size())
        return plat::E_FAIL;

    // Everything is parsed into this temporary list first, so any E_FAIL return inside the loop
    // leaves m_tracks untouched.
    std::vector<CZPH_KeyEventTrack> read(n);
    for (CZPH_KeyEventTrack& track : read) {
        const uint32_t c = r.U32();
        // The per-event reads below check nothing themselves. Bounding c here guarantees 20 bytes
        // for each event; for example, 45 bytes left allow at most 2 events.
        if (!r.Ok() || c > r.Remaining() / kEventSize)
            return plat::E_FAIL;
        track.events.resize(c);
        for (CZPH_KeyEvent& e : track.events) {
            e.event.type = r.U32();
            e.event.arg1 = CZPH_EventArg::FromU32(r.U32());
            e.event.arg2 = CZPH_EventArg::FromU32(r.U32());
            e.event.arg3 = CZPH_EventArg::FromU32(r.U32());
            e.time = r.F32();
        }
    }
    if (first == 0)
        m_tracks.assign(n, CZPH_KeyEventTrack{});
    for (uint32_t i = 0; i < n; ++i)
        m_tracks[static_cast<size_t>(first) + i] = std::move(read[i]);
    return plat::S_OK;
}

void CZPH_KeyEventTable::WriteToFile(plat::ByteWriter& file) const {
    WriteRangeToFile(file, 0, Count());
}

void CZPH_KeyEventTable::WriteRangeToFile(plat::ByteWriter& file, int32_t first, int32_t n) const {
    if (first < 0 || n < 0 || static_cast<int64_t>(first) + n > Count())
        return;
    file.U32(static_cast<uint32_t>(n));
    for (int32_t i = first; i < first + n; ++i)
        WriteTrack(file, m_tracks[static_cast<size_t>(i)]);
}

void CZPH_KeyEventTable::CopyFrom(const CZPH_KeyEventTable& other) {
    if (&other != this)
        m_tracks = other.m_tracks;
}

void CZPH_KeyEventTable::Free() {
    m_tracks.clear();
}

namespace {

// A handler may write a corrected argument back into the record it gets; the stored track stays as read.
void Send(CZPH_EventHandler* handler, const CZPH_KeyEvent& e, float now) {
    CZPH_EngineEvent event = e.event;
    handler->OnEvent(&event, now - e.time, nullptr);
}

} // namespace

void FireKeyEvents(const CZPH_KeyEventTrack& track, CZPH_EventHandler* handler, float t0, float t1) {
    // Events before t0 are skipped. Once one at or after t0 is met, later events are checked only
    // against t1, since ascending order puts them all past t0. Example: times 0.5, 1.0 and 1.5
    // with t0 0.8 and t1 1.2 send only 1.0, with 0.2, and stop at 1.5.
    bool sending = false;
    for (const CZPH_KeyEvent& e : track.events) {
        if (!sending) {
            if (e.time < t0)
                continue;
            sending = true;
            if (e.time <= t1)
                Send(handler, e, t1);
            continue;
        }
        if (e.time > t1)
            break;
        Send(handler, e, t1);
    }
}
