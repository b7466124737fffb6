#include "RunMarkers.h"

#include "tools/peer/PeerCodec.h"

#include <array>

namespace {

// True once both markers of the run are in; `seq` is the number of the packet that carried the second.
bool SecondMarker(const peer::Inbox& inbox, size_t from, uint8_t run, uint8_t& seq)
{
    const auto all = inbox.Messages();
    size_t n = 0;
    for (size_t i = from; i < all.size(); ++i)
        if (all[i].id == kRunMarker && all[i].payload.size() == 1 && all[i].payload[0] == run && ++n == 2) {
            seq = all[i].seq;
            return true;
        }
    return false;
}

// Whether the guaranteed packets numbered first to last (numbers run 1 to 255) have all arrived since the
// datagram `from`.
bool NoneMissing(const peer::Inbox& inbox, size_t from, uint8_t first, uint8_t last)
{
    std::array<bool, 256> seen{};
    const auto all = inbox.Datagrams();
    for (size_t i = from; i < all.size(); ++i)
        if (all[i].status == peer::DecodeStatus::Ok && peer::IsGuaranteed(all[i].packet.cls))
            seen[all[i].packet.seq] = true;
    for (uint8_t s = first;; s = static_cast<uint8_t>(s % 255 + 1)) {
        if (!seen[s]) return false;
        if (s == last) return true;
    }
}

} // namespace

bool SendMarkersAndWait(PeerSession& session, size_t messagesFrom, MarkerTrail& trail)
{
    const peer::Inbox& inbox = session.servers->Received();
    uint8_t run[1] = {++trail.run};
    for (int i = 0; i < 2; ++i) {
        session.Advance(200);
        session.comms.Send(NetMessage{kRunMarker, 1, run}, DELIVERY_GUARANTEED_LOW);
    }
    // The client resends a packet only once its time-out has passed on the driven clock: while a marker or
    // an earlier packet is still missing (a datagram the loaded system dropped, the marker's among them), the
    // clock moves on half a second every 500 steps.
    uint8_t last = 0;
    int waited = 0;
    if (!session.StepUntil(
            [&] {
                if (SecondMarker(inbox, messagesFrom, run[0], last) &&
                    NoneMissing(inbox, trail.datagramsFrom, trail.nextSeq, last))
                    return true;
                if (++waited % 500 == 0) session.Advance(500);
                return false;
            },
            4 * ClientDriver::kEnterBound))
        return false;
    trail.datagramsFrom = inbox.DatagramCount();
    trail.nextSeq = static_cast<uint8_t>(last % 255 + 1);
    return true;
}
