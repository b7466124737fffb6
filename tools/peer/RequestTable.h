#pragma once
#include <cstdint>
#include <vector>

// Every request the client sends in a zone, as the servers read it: id, name, payload size, delivery
// class and the named fields. Bytes that no field names must be 0. Written from the protocol's tables on
// the servers' side; nothing here is shared with the client.
namespace peer {

enum class FieldType : uint8_t { U8, U16, U32, I32, F32, Text };

struct RequestField {
    uint16_t offset = 0;
    FieldType type = FieldType::U8;
    const char* name = "";
    uint16_t width = 0;                  // bytes of a UTF-16 text field
};

struct RequestForm {
    uint16_t id = 0;                     // 0 with anyId: the sender chooses the id
    const char* name = "";
    uint16_t size = 0;
    uint8_t cls = 0;                     // delivery class; 0 for the TCP forms
    std::vector<RequestField> fields;
    int16_t selectorOffset = -1;         // forms of one id and size told apart by one byte
    uint8_t selectorValue = 0;
    bool anyId = false;
};

// The UDP requests of a zone.
const std::vector<RequestForm>& ZoneRequestForms();
// The TCP requests some of them become on their way to the world server: the id is the request type and
// the fields follow the 13-byte account name.
const std::vector<RequestForm>& WorldRequestForms();

} // namespace peer
