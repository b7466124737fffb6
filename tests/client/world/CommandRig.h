#pragma once
#include "tests/client/app/FrameRig.h"
#include "tools/peer/RequestDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The game with its slash-command interpreter between a typed line and what leaves it: each request sent
// as the peer decodes it ("FORM FIELD=value ..."), the in-world and UI calls and the message box lines.
struct CommandRig : FrameRig {
    CommandRig() {
        game->m_data.ClearWhisperPartners();
        AddTexts({});
        game->m_data.m_settings.ChatFiltering = 1;
    }

    // The command texts and the texts given, as the string table.
    void AddTexts(const std::vector<std::pair<uint32_t, std::u16string>>& texts) {
        std::vector<std::pair<uint32_t, std::u16string>> all = {{147, u"Unknown command"}, {148, u"(Bad argument %u) VAL"}, {149, u"(Missing argument %u) VAL"},
                   {290, u"Telling"}, {610, u"(At %d %d %d) VAL,VAL,VAL"}, {113, u"(Facing %u) VAL"},
                   {143, u"Chat log on"}, {144, u"Chat log already on"}, {146, u"Chat log off"}};
        all.insert(all.end(), texts.begin(), texts.end());
        LoadTexts(*game, folder, all);
    }

    // The line as typed, slash included.
    std::vector<std::string> Type(const std::u16string& line) {
        game->PreprocessChatLine(line.data(), static_cast<int32_t>(line.size()));
        return Results();
    }
    std::vector<std::string> Type(const char* line) {
        std::u16string wide;
        for (const char* c = line; *c; ++c) wide.push_back(static_cast<uint8_t>(*c));
        return Type(wide);
    }

    std::vector<std::string> Results() {
        std::vector<std::string> out;
        for (const ScriptedMessages::Sent& s : net.sent) out.push_back(Decode(s));
        for (const std::string& c : frame.calls) out.push_back(c);
        for (const std::string& c : ports.calls)
            if (c.rfind("AddMessageLine", 0) != 0) out.push_back("ui: " + c);
        for (const std::string& l : ports.messageLines) out.push_back("line: " + l);
        net.sent.clear();
        frame.calls.clear();
        ports.calls.clear();
        ports.messageLines.clear();
        ports.messageColours.clear();
        return out;
    }

    static std::string Decode(const ScriptedMessages::Sent& s) {
        constexpr uint16_t kFirstGenData = 0x8A22, kLastGenData = 0x8A26;     // one form, the id chosen by the sender
        const peer::DecodedRequest d = s.id >= kFirstGenData && s.id <= kLastGenData
                                           ? peer::DecodeZoneRequestAs("ADMIN_GEN_DATA", s.payload)
                                           : peer::DecodeZoneRequest(s.id, s.payload);
        char id[16];
        std::snprintf(id, sizeof id, "%.4X", s.id);
        if (d.check != peer::RequestCheck::Ok)
            return std::string("undecoded ") + id + " " + peer::RequestCheckName(d.check);
        std::string line = d.form->name;
        for (const auto& [name, value] : d.values) line += " " + name + "=" + std::to_string(value);
        for (const auto& [name, text] : d.texts) line += " " + name + "=" + std::string(text.begin(), text.end());
        return line;
    }
};
