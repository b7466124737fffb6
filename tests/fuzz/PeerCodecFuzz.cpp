// Random bytes into everything the peer reads from the client: datagrams, their messages and
// acknowledgements, and the TCP request payloads.
#include "tools/peer/PeerCodec.h"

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
