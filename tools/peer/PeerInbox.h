#pragma once
#include "tools/peer/PeerCodec.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Everything the client sent to the servers, recorded as it arrives by the servers' threads and read by
// a test on its own thread. The waits are bounded in real time: they wait for traffic, never for a
// time-out of the client, which tests drive with their own clock.
namespace peer {

enum class Server { Auth, World };

struct RequestRecord {
    Server server = Server::Auth;
    uint8_t type = 0;
    uint16_t declaredLength = 0;
    Bytes payload;               // the bytes after the 3-byte header that arrived
    bool complete = false;       // header and the whole declared payload arrived
};

enum class UdpPort { Hello, Zone };

struct DatagramRecord {
    UdpPort port = UdpPort::Zone;
    Bytes raw;                   // as received
    DecodeStatus status = DecodeStatus::Ok;
    Packet packet;               // decoded when status is Ok
    bool foreign = false;        // not from the client's address and port; not processed
    bool duplicate = false;      // a guaranteed packet seen already; acknowledged again, not processed
    bool badMessages = false;    // its messages did not fill the payload exactly
};

struct MessageRecord {
    uint16_t id = 0;
    Bytes payload;
    uint8_t cls = 0;
    uint8_t seq = 0;
    uint8_t packetType = 0;
};

class Inbox {
public:
    std::vector<RequestRecord> Requests() const;
    std::vector<DatagramRecord> Datagrams() const;
    // Game messages of accepted UDP packets, once each, in the order they arrived.
    std::vector<MessageRecord> Messages() const;

    size_t RequestCount() const;
    size_t DatagramCount() const;
    size_t MessageCount() const;

    // True once at least `count` records of the kind are there; false after `realMs` of real time.
    bool WaitRequests(size_t count, uint32_t realMs) const;
    bool WaitDatagrams(size_t count, uint32_t realMs) const;
    bool WaitMessages(size_t count, uint32_t realMs) const;

    // Clears the records and their counts.
    void Clear();
    // With keep off, records are only counted (the counts and waits go on), so long runs such as
    // benchmarks do not grow; on by default.
    void SetKeep(bool keep);

    void Add(RequestRecord record);
    void Add(DatagramRecord record);
    void Add(MessageRecord record);
    // A datagram and the messages it carried in one step: a reader finds both or neither.
    void Add(DatagramRecord record, std::vector<MessageRecord> messages);

private:
    template <class Count>
    bool Wait(Count count, size_t wanted, uint32_t realMs) const;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_arrived;
    std::vector<RequestRecord> m_requests;
    std::vector<DatagramRecord> m_datagrams;
    std::vector<MessageRecord> m_messages;
    size_t m_requestCount = 0;
    size_t m_datagramCount = 0;
    size_t m_messageCount = 0;
    bool m_keep = true;
};

} // namespace peer
