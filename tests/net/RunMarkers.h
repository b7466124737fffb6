#pragma once
#include "PeerSession.h"

#include <cstddef>
#include <cstdint>

// Where a test's run of zone messages ends: two marker messages, each sent after the client's batching
// interval, so everything queued before them left in an earlier flush than the second. Once the second is
// in, so is everything before it, unless the system dropped a datagram on the way (a loaded machine's
// loopback may): so the wait also holds out until every guaranteed packet numbered up to the second marker's
// has arrived, a dropped one through the client's resend. Runs on one session share a trail, so each checks
// the numbers that followed the last run's second marker.
struct MarkerTrail {
    uint8_t run = 0;                 // the last run's number, which its markers carry: a late marker of an
                                     // earlier run is never taken for one of this run's
    size_t datagramsFrom = 0;        // the datagrams since the last run's markers came in
    uint8_t nextSeq = 1;             // the number after the last run's second marker; the client numbers its
                                     // guaranteed packets in a zone from 1
};

// An id no sender uses; the messages that carry it are the markers, for the caller to leave out.
inline constexpr uint16_t kRunMarker = 0xF0F0;

// Moves the session's clock past the batching interval before each of the run's two markers, sends them
// through the session's network client, and steps until they and every guaranteed packet before them are in;
// false when the bound ran out. The markers are looked for among the messages from `messagesFrom` on.
bool SendMarkersAndWait(PeerSession& session, size_t messagesFrom, MarkerTrail& trail);
