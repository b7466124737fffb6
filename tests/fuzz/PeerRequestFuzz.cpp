// Random requests against the servers' request decoder: any id or request type, any payload. The decoder
// reads no byte past the payload. It gives field values for a request of its form's size only: one it
// accepts, or one refused for a stray byte, which it names (the fields stay readable for the report).
#include "tools/peer/RequestDecoder.h"
#include "FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// A payload the form accepts: every field set (a text to "Ab"), the selector byte as the form wants it.
std::vector<uint8_t> Filled(const peer::RequestForm& form)
{
    std::vector<uint8_t> payload(form.size, 0);
    for (const peer::RequestField& field : form.fields) {
        if (field.type == peer::FieldType::Text) {
            if (field.width >= 4) {
                payload[field.offset] = 'A';
                payload[field.offset + 2u] = 'b';
            }
        } else {
            payload[field.offset] = 1;
        }
    }
    if (form.selectorOffset >= 0)
        payload[static_cast<size_t>(form.selectorOffset)] = form.selectorValue;
    return payload;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint16_t id = static_cast<uint16_t>(data[0] | data[1] << 8);
    const peer::Bytes payload(data + 2, data + size);
    for (const peer::DecodedRequest& d :
         {peer::DecodeZoneRequest(id, payload), peer::DecodeWorldRequest(data[0], payload),
          peer::DecodeZoneRequestAs("ADMIN_GEN_DATA", payload)}) {
        const bool formSized = d.check == peer::RequestCheck::Ok || d.check == peer::RequestCheck::NonZeroByte;
        if (!formSized && !d.values.empty())
            std::abort();
        if (formSized && (!d.form || d.form->size != payload.size()))
            std::abort();
        if (d.check == peer::RequestCheck::NonZeroByte && (d.badOffset >= payload.size() || payload[d.badOffset] == 0))
            std::abort();
    }
    return 0;
}

// Every form of both tables, filled as the client sends it, behind its id (a world request's type is the
// first byte; the second is left 0).
std::vector<std::vector<uint8_t>> FuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (const peer::RequestForm& form : peer::ZoneRequestForms())
        seeds.push_back(SeedAfter({static_cast<uint8_t>(form.id), static_cast<uint8_t>(form.id >> 8)}, Filled(form)));
    for (const peer::RequestForm& form : peer::WorldRequestForms())
        seeds.push_back(SeedAfter({static_cast<uint8_t>(form.id), 0}, Filled(form)));
    return seeds;
}
