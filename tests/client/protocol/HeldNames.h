#pragma once
#include "RecordingPorts.h"

#include "client/app/MVL_Game.h"

// The in-world side's held-message work, done here as the chat issue's side does it: a name the text table
// missed holds the message under that character or guild, and an arrived name replays what waits for it.
inline void StandInForHeldNames(CMVL_Game& game, RecordingPorts& ports)
{
    ports.missingName = [&game] {
        const uint32_t code = game.m_textTable.GetErrorCode();
        const uint32_t id = game.m_textTable.GetErrorValue();
        if (code == CMVL_TextTable::kErrPlayer || code == CMVL_TextTable::kErrName) {
            game.HoldReceivedMessage(id, kCharacterName);
            return 1;
        }
        if (code == CMVL_TextTable::kErrGuild) {
            game.HoldReceivedMessage(id, kGuildName);
            return 1;
        }
        return 0;
    };
    ports.replay = [&game](uint32_t id, uint32_t kind) { game.ReplayBufferedMessages(id, kind); };
    ports.chatSender = [&game](uint32_t speaker, char16_t* buffer) -> int32_t {
        const MVL_NameRecord* name = game.m_data.FindGuildName(speaker, kCharacterName);
        if (!name)
            return -1;
        int32_t n = 0;
        for (uint32_t i = 0; i < name->length; ++i)
            buffer[n++] = name->name[i];
        buffer[n++] = u':';
        buffer[n++] = u' ';
        return n;
    };
}
