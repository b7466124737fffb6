// Random requests against the servers' request decoder: any id or request type, any payload. The decoder
// reads no byte past the payload and gives field values only for a request it accepts.
#include "tools/peer/RequestDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint16_t id = static_cast<uint16_t>(data[0] | data[1] << 8);
    const peer::Bytes payload(data + 2, data + size);
    for (const peer::DecodedRequest& d :
         {peer::DecodeZoneRequest(id, payload), peer::DecodeWorldRequest(data[0], payload),
          peer::DecodeZoneRequestAs("ADMIN_GEN_DATA", payload)}) {
        if (d.check != peer::RequestCheck::Ok && !d.values.empty())
            std::abort();
        if (d.check == peer::RequestCheck::Ok && (!d.form || d.form->size != payload.size()))
            std::abort();
    }
    return 0;
}
