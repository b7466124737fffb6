#pragma once
#include "tools/peer/PeerSocial.h"
#include "tools/peer/RequestDecoder.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The zone server's scripted play: rules as data. A request of the client (by its form's name, with
// conditions on its fields) and the session's state (named numbers, with conditions on them) give replies,
// each after its delay, and changes of the state. The first rule that matches a request answers it; the
// others are not looked at.
namespace peer {

// The client's leave packet, played as this request.
inline constexpr uint16_t kMsgLeaveWorld = 0xA023;

// A value a reply's field is given: a number (a float field's bits), a text, a field of the request or a
// state's number.
struct SessionValue {
    enum class Kind : uint8_t { Number, Text, RequestField, State };
    Kind kind = Kind::Number;
    uint32_t number = 0;
    std::u16string text;
    std::string name;                    // the request's field or the state
    bool toFloat = false;                // a state's number written into a float field
};

enum class Compare : uint8_t { Equal, NotEqual, Less, Greater, AtMost, AtLeast };

// A condition on a request's field (a number, or a text compared Equal or NotEqual) or on a state.
struct SessionCondition {
    std::string name;
    Compare compare = Compare::Equal;
    int64_t number = 0;
    std::u16string text;
    bool isText = false;
};

struct SessionAction {
    enum class Kind : uint8_t { Reply, SetState, EndZone };
    Kind kind = Kind::Reply;
    uint32_t delayMs = 0;                // after the request arrived
    // Reply: the message and its fields; every other byte is 0.
    const MessageForm* form = nullptr;
    std::vector<std::pair<std::string, SessionValue>> fields;
    uint8_t cls = 3;
    // SetState: the state becomes `number`, or changes by it.
    std::string state;
    int32_t number = 0;
    bool relative = false;
};

struct SessionRule {
    size_t line = 0;                     // where the rule begins in its file
    std::string request;                 // a zone request form's name
    std::vector<SessionCondition> fields;
    std::vector<SessionCondition> states;
    std::vector<SessionAction> actions;
};

struct SessionRules {
    std::map<std::string, int32_t> states;   // each state and its number at the start
    std::vector<SessionRule> rules;
};

// What a matched rule sends, in the order written: a message, or the end of the zone connection (the leave
// packet).
struct SessionOutput {
    uint32_t delayMs = 0;
    bool endZone = false;
    uint16_t id = 0;
    Bytes payload;
    uint8_t cls = 3;
};

// The answer of the first rule that matches an accepted request (RequestCheck::Ok), with the state changed
// as it says; nothing when no rule matches. `states` starts as the rules' states.
std::vector<SessionOutput> AnswerSessionRequest(const SessionRules& rules, std::map<std::string, int32_t>& states,
                                                const DecodedRequest& request);

} // namespace peer
