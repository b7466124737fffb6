#pragma once
#include "RecordingPorts.h"

#include "client/app/MVL_Game.h"

// The in-world side's held-message work answered by the game's own members: a name the text table missed
// holds the message under that character or guild, and an arrived name replays what waits for it.
inline void StandInForHeldNames(CMVL_Game& game, RecordingPorts& ports)
{
    ports.missingName = [&game] { return game.RequestMissingName(); };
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
