// Random bytes into everything the peer reads from the client: datagrams, their messages and
// acknowledgements, and the TCP request payloads.
#include "tools/peer/PeerCodec.h"
#include "FuzzSeeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    peer::Packet packet;
    if (peer::DecodeDatagram(data, size, packet) == peer::DecodeStatus::Ok) {
        std::vector<peer::GameMessage> messages;
        peer::SplitMessages(packet.payload, 0, messages);
        peer::SplitMessages(packet.payload, peer::kAckBytes, messages);
        peer::DecodeAcks(packet.payload);
    }
    const peer::Bytes payload(data, data + size);
    peer::DecodeLoginRequest(payload);
    peer::RequestAccount(payload);
    peer::DecodeGroupChat(payload);
    peer::DecodeMailSend(payload);
    peer::GameMessage message;
    peer::DecodeGameMessage(data, size, message);
    return 0;
}

// What the client sends: datagrams of messages and acknowledgements, compressed or not, and TCP requests.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    peer::Bytes messages = peer::EncodeAcks({3, 4});
    peer::AppendMessage(messages, 0x1300, {1, 2, 3});
    peer::AppendMessage(messages, 0x1301, peer::Bytes(600, 7));
    return {peer::MakeDatagram(peer::kPktMessages, 5, peer::kGuaranteed, messages),
            peer::MakeDatagram(peer::kPktMessages, 6, peer::kGuaranteed, messages, 0),
            peer::MakeDatagram(peer::kPktAcks, 7, 0, peer::EncodeAcks({1, 2, 3})),
            peer::EncodeLoginRequest("tester", "0123456789abcdef"),
            peer::EncodeGameMessage(0x1300, {9, 8, 7})};
}
