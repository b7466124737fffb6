// Random session files against the peer's session reader. A file is refused with the line it fails on, or
// read whole; every rule of a file read plays against a request of its own form, and every reply it gives
// is a whole message of a form the peer's tables read back.
#include "tools/datagen/SampleSession.h"
#include "tools/peer/RequestTable.h"
#include "tools/peer/SessionFile.h"
#include "tools/peer/SessionForms.h"
#include "FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    peer::Session session;
    std::string error;
    if (!peer::ReadSession(text, session, error)) {
        const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        if (error.rfind("line ", 0) != 0 || std::strtoul(error.c_str() + 5, nullptr, 10) == 0 ||
            std::strtoul(error.c_str() + 5, nullptr, 10) > lines || !session.rules.rules.empty())
            std::abort();
        return 0;
    }
    std::map<std::string, int32_t> states = session.rules.states;
    for (const peer::SessionRule& rule : session.rules.rules) {
        for (const peer::RequestForm& form : peer::ZoneRequestForms()) {
            if (rule.request != form.name)
                continue;
            peer::Bytes payload(form.size, 0);
            if (form.selectorOffset >= 0)
                payload[static_cast<size_t>(form.selectorOffset)] = form.selectorValue;
            for (const peer::SessionOutput& out :
                 peer::AnswerSessionRequest(session.rules, states, peer::DecodeZoneRequest(form.id, payload))) {
                if (!out.endZone && !peer::FindReplyFormById(out.id, out.payload.size()))
                    std::abort();
            }
        }
    }
    return 0;
}

// The demo's session whole, and each of its lines alone under a rule and a state.
std::vector<std::vector<uint8_t>> FuzzSeeds()
{
    const std::string sample = datagen::SampleSessionText("demo", "ab12cd");
    std::vector<std::vector<uint8_t>> seeds = {std::vector<uint8_t>(sample.begin(), sample.end())};
    size_t start = 0;
    while (start < sample.size()) {
        const size_t end = std::min(sample.find('\n', start), sample.size());
        const std::string one = "state hp 3\non REQ_CHAT if hp>1\n" + sample.substr(start, end - start) + "\n";
        seeds.emplace_back(one.begin(), one.end());
        start = end + 1;
    }
    return seeds;
}
