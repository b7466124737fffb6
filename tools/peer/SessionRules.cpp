/*
 * Runs the scripted rules against one decoded request. It takes the first rule whose request name,
 * field conditions and state conditions all hold, then applies that rule's actions in the order
 * written. SetState changes the caller's state map in place. Reply encodes a message whose fields
 * can draw on numbers, texts, the request or the states. EndZone emits an end marker. Later
 * actions see states already changed by earlier actions in the same rule.
 */
#include "tools/peer/SessionRules.h"

namespace peer {

namespace {

// Both sides are compared as int64, so unsigned 32-bit request fields and signed states compare
// without wrapping.
bool Holds(Compare compare, int64_t have, int64_t want)
{
    switch (compare) {
    case Compare::Equal: return have == want;
    case Compare::NotEqual: return have != want;
    case Compare::Less: return have < want;
    case Compare::Greater: return have > want;
    case Compare::AtMost: return have <= want;
    case Compare::AtLeast: return have >= want;
    }
    return false;
}

bool FieldsHold(const SessionRule& rule, const DecodedRequest& request)
{
    for (const SessionCondition& c : rule.fields) {
        if (c.isText) {
            // Only Equal demands a match; every other compare on a text acts as not-equal. For
            // NotEqual "Bob" against a request text "Bob", true != false holds, so the rule fails.
            if ((request.Text(c.name) == c.text) != (c.compare == Compare::Equal))
                return false;
        } else if (!Holds(c.compare, request.Value(c.name), c.number)) {
            return false;
        }
    }
    return true;
}

bool StatesHold(const SessionRule& rule, const std::map<std::string, int32_t>& states)
{
    for (const SessionCondition& c : rule.states) {
        const auto it = states.find(c.name);
        // A state missing from the map fails any condition on it, NotEqual included.
        if (it == states.end() || !Holds(c.compare, it->second, c.number))
            return false;
    }
    return true;
}

void Assign(MessageValues& out, const std::string& key, const SessionValue& value, const DecodedRequest& request,
            const std::map<std::string, int32_t>& states)
{
    switch (value.kind) {
    case SessionValue::Kind::Number:
        out.values[key] = value.number;
        return;
    case SessionValue::Kind::Text:
        out.texts[key] = value.text;
        return;
    case SessionValue::Kind::RequestField:
        // A name found among the request's texts is copied as text; otherwise the request's
        // numeric Value is used.
        if (request.texts.count(value.name))
            out.texts[key] = request.Text(value.name);
        else
            out.values[key] = request.Value(value.name);
        return;
    case SessionValue::Kind::State: {
        const auto it = states.find(value.name);
        // A missing state counts as 0. With toFloat, state 3 is written as the bits of 3.0f;
        // otherwise the int32 is cast, so -1 becomes 0xFFFFFFFF.
        const int32_t number = it == states.end() ? 0 : it->second;
        out.values[key] = value.toFloat ? FloatBits(static_cast<float>(number)) : static_cast<uint32_t>(number);
        return;
    }
    }
}

} // namespace

std::vector<SessionOutput> AnswerSessionRequest(const SessionRules& rules, std::map<std::string, int32_t>& states,
                                                const DecodedRequest& request)
{
    std::vector<SessionOutput> out;
    // A request not checked Ok, or without a form, gets no answer and leaves the states unchanged.
    if (request.check != RequestCheck::Ok || !request.form)
        return out;
    for (const SessionRule& rule : rules.rules) {
        if (rule.request != request.form->name || !FieldsHold(rule, request) || !StatesHold(rule, states))
            continue;
        for (const SessionAction& action : rule.actions) {
            switch (action.kind) {
            case SessionAction::Kind::SetState: {
                // operator[] creates a state absent from the map at 0 before it is set or changed.
                int32_t& state = states[action.state];
                // A relative change is added in 64 bits and then truncated to int32.
                state = action.relative ? static_cast<int32_t>(static_cast<int64_t>(state) + action.number) : action.number;
                break;
            }
            case SessionAction::Kind::EndZone:
                // An end marker has id 0, an empty payload and class 1.
                out.push_back(SessionOutput{action.delayMs, true, 0, {}, 1});
                break;
            case SessionAction::Kind::Reply: {
                MessageValues values;
                // Values are assigned from the states as they stand now, so a SetState written
                // earlier in the same rule is already applied.
                for (const auto& [key, value] : action.fields)
                    Assign(values, key, value, request, states);
                out.push_back(SessionOutput{action.delayMs, false, action.form->id, EncodeForm(*action.form, values),
                                            action.cls});
                break;
            }
            }
        }
        // Only the first matching rule runs.
        break;
    }
    return out;
}

} // namespace peer
