#pragma once
#include "client/app/MVL_Game.h"
#include "Engine/core/FileLocator.h"
#include "tools/datagen/LocalizedTableWriter.h"
#include "tests/support/TempFolder.h"

#include <string>
#include <utility>
#include <vector>

// The texts the protocol shows, in a string table written by the data generator into the working folder.
inline void LoadTexts(CMVL_Game& game, const WorkFolder& folder,
                      const std::vector<std::pair<uint32_t, std::u16string>>& texts)
{
    datagen::TextTableFile file;
    file.languages = {0};
    for (const auto& [id, text] : texts)
        file.entries.push_back({id, {text}});
    folder.Write("string.bin", datagen::TextTableFileBytes(file));
    static CZPH_FileLocator locator;
    game.m_tables.SetFileLocator(&locator);
    game.m_tables.LoadTable("string.bin", 0);
}
