#pragma once
#include "client/app/ScreenImage.h"
#include "Engine/character/CharWithAttachments.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// NEW_CHARACTER_DATA, the creation options the server sends: five choice lists (a text id of 0 ends a list),
// the free attribute points and the five attributes with their limits, the style choices' preview poses and
// hand-slot words and the codes the picked entries are sent as.
struct MVL_CreationOptions {
    static constexpr size_t kSize = 660;
    static constexpr uint32_t kOrigins = 5, kTemplates = 10, kStyles = 10, kPicks = 20, kBackgrounds = 20;
    static constexpr uint32_t kAttributes = 5;

    struct Attribute {
        uint8_t value = 0, minimum = 0, maximum = 0;
    };

    uint32_t originText[kOrigins] = {}, originDescription[kOrigins] = {};
    uint8_t freePoints = 0;
    Attribute attributes[kAttributes];
    uint32_t templateText[kTemplates] = {}, templateDescription[kTemplates] = {};
    uint32_t styleText[kStyles] = {}, styleDescription[kStyles] = {};
    uint32_t stylePose[kStyles] = {}, styleHandSlots[kStyles] = {};
    uint32_t pickText[kPicks] = {}, pickDescription[kPicks] = {};
    uint32_t backgroundText[kBackgrounds] = {}, backgroundDescription[kBackgrounds] = {};
    uint16_t pickCode[kPicks] = {};

    // False unless the payload is exactly kSize bytes.
    bool Read(const uint8_t* data, size_t size);
};

// The character being created, from NEW_CHARACTER_DATA until CHARGEN_OK or the next NEW_CHARACTER_DATA.
struct MVL_CreationRecord {
    static constexpr uint32_t kPickPlaces = 6;
    static constexpr uint32_t kMaxPicked = 3;
    static constexpr uint32_t kFigures = 16;
    static constexpr uint32_t kNameUnits = 20;
    enum List : uint32_t { kBackgroundList, kStyleList, kPickList, kTemplateList, kOriginList, kListKinds };

    MVL_CreationOptions options;
    uint32_t appearance = 0;
    uint8_t background = 0;                  // 1-based choices; 0 none
    uint8_t style = 0;
    uint8_t origin = 0;
    uint8_t templateChoice = 0;              // while set, attributes, styles and picks are the template's
    uint8_t picks[kPickPlaces] = {};         // 1-based entries; 0 a free place
    std::unique_ptr<CZPH_CharWithAttachments> preview;
    uint32_t listCounts[kListKinds] = {};    // entries up to the first 0 text id
    uint8_t defaults[1 + MVL_CreationOptions::kAttributes] = {};   // free points, then the attribute values
    uint32_t pose = 0;
    uint32_t handSlots = 0;
    uint32_t description = 0;                // text id of the description box; 0 empties it
    uint32_t hint = 0;
    uint32_t hintValue = 0;
    std::unique_ptr<CZPH_CharBase> figures[kFigures];   // the template line-up; null for an empty place
    int32_t selectedFigure = -1;
    int32_t firstShownFigure = 0;
    CMVL_ScreenImage picture;                // "Eexui02.dds", behind the creation and looks screens
    char16_t name[kNameUnits] = {};
    uint32_t nameLength = 0;

    uint32_t PickedCount() const;
};
