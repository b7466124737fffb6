/*
 * Runs the character creation pages and their choice lists. OnNewCharacterData parses the server's
 * creation options into a fresh record held in m_creation. CreationNext then walks m_creationPage
 * through page 0 (character list), 1 (looks), 2 (templates), 3 (attributes), 4 (styles), 5
 * (picks), 6 (origins), 7 (backgrounds) and 8 (name), and SendNewCharacter sends the choices back.
 * SetCreationPage, ShowCreationList, ScrollCreationList and ClickCreationEntry share
 * m_creationPage and m_creationScroll; most of them return early when no record exists yet. List
 * choices are 1-based entries, with 0 meaning none. A chosen template's reply, handled by
 * OnTemplateData, overwrites the values and locks the attribute, style and pick pages.
 */
#include "client/app/MVL_Game.h"

#include "Engine/engine/Engine.h"
#include "platform/window/VirtualKeys.h"

#include <algorithm>

using plat::ByteReader;
using plat::ByteWriter;

namespace {

constexpr uint32_t kTextConnecting = 60, kTextBadCreationData = 72;
constexpr uint32_t kTextAttributeHelp = 87;            // + attribute 1..5
constexpr uint32_t kTextEnterName = 98;
constexpr uint32_t kTextBlankInName = 1346, kTextBadName = 1348, kTextShortName = 1356;
constexpr uint32_t kTextNoTemplate = 2285, kTextChooseBackground = 2286, kTextPointsLeft = 2287;
constexpr uint32_t kTextTooFewPicks = 2288, kTextNoStyle = 2289, kTextNoOrigin = 2290, kTextTemplateHelp = 2300;
constexpr uint32_t kHintTemplates = 93, kHintAttributes = 1366, kHintStyles = 94, kHintPicks = 95;
constexpr uint32_t kHintOrigins = 96, kHintBackgrounds = 97;
// Exact payload length OnTemplateData accepts; replies of any other length are ignored.
constexpr uint32_t kTemplateDataSize = 20;
// Request code SendNewCharacter sends, addressed to kLobbyClass.
constexpr uint16_t kNewCharData = 0x2032;
constexpr uint8_t kLobbyClass = 0;
// Applies only to names holding at least one unit below 256; see CheckCharacterName.
constexpr uint32_t kMinNameUnits = 3;
// The row count of a page also picks the UI setter in ShowCreationList: 7 rows is the background
// list, 14 the option list.
constexpr int32_t kOptionRows = 14, kListRows = 7;
// The creation picture is used for the lineup state and the list picture for every other state.
constexpr const char* kCreationBackground = "Eexui02.dds";
constexpr const char* kListBackground = "Eexui07.dds";
constexpr const char* kBackgroundShader = "alphanoz.ush";
// The picture is a 512 by 512 square centred on the screen; on an 800 by 600 screen it is placed
// at (144, 44).
constexpr int32_t kBackgroundSize = 512;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Panels of the creation screen.
constexpr uint32_t kOptionPanel = 56, kAttributePanel = 85, kAttributeReset = 135, kBackgroundPanel = 117;
// kAlwaysShown is enabled by every ShowPanels call, whatever set is passed.
constexpr uint32_t kNamePanel = 112, kDeleteButton = 84, kAlwaysShown = 79, kBackButton = 82, kNextButton = 83;
constexpr uint32_t kNameHeading = 113, kNameBox = 114, kBackgroundHeading = 125;
// The panels ShowPanels switches; any of these not named for a page is hidden.
constexpr uint32_t kPanels[] = {kOptionPanel, kAttributePanel, kAttributeReset, kBackgroundPanel, kNamePanel,
                                kDeleteButton};

// What each page shows: its panels, tab and step (0: unchanged), list and hint.
struct PageLayout {
    std::initializer_list<uint32_t> panels;
    uint32_t tab;
    uint32_t step;
};

// The list a page chooses from.
struct PageChoices {
    // Index into MVL_CreationRecord::listCounts for this list.
    MVL_CreationRecord::List kind;
    const uint32_t* texts;
    const uint32_t* descriptions;
    // Bound for texts and descriptions; entries past it are never read.
    uint32_t capacity;
    uint8_t MVL_CreationRecord::*choice;       // null: the picks
    uint32_t hint;
    // Visible rows of the list, 14 or 7.
    int32_t rows;
};

// Maps pages 2, 4, 5, 6 and 7 to their lists and returns false for every other page, so list
// callers do nothing on pages 0, 1, 3 and 8. The text pointers point into r.options and stay valid
// only while the record lives.
bool FindPageList(const MVL_CreationRecord& r, int32_t page, PageChoices& out) {
    const MVL_CreationOptions& o = r.options;
    switch (page) {
    case 2: out = {MVL_CreationRecord::kTemplateList, o.templateText, o.templateDescription, MVL_CreationOptions::kTemplates,
                   &MVL_CreationRecord::templateChoice, kHintTemplates, kOptionRows}; return true;
    case 4: out = {MVL_CreationRecord::kStyleList, o.styleText, o.styleDescription, MVL_CreationOptions::kStyles,
                   &MVL_CreationRecord::style, kHintStyles, kOptionRows}; return true;
    case 5: out = {MVL_CreationRecord::kPickList, o.pickText, o.pickDescription, MVL_CreationOptions::kPicks,
                   nullptr, kHintPicks, kOptionRows}; return true;
    case 6: out = {MVL_CreationRecord::kOriginList, o.originText, o.originDescription, MVL_CreationOptions::kOrigins,
                   &MVL_CreationRecord::origin, kHintOrigins, kOptionRows}; return true;
    case 7: out = {MVL_CreationRecord::kBackgroundList, o.backgroundText, o.backgroundDescription,
                   MVL_CreationOptions::kBackgrounds, &MVL_CreationRecord::background, kHintBackgrounds, kListRows};
        return true;
    default: return false;
    }
}

// Counts entries up to the first zero text id, so a gap ends the list: texts {5, 9, 0, 7} with
// capacity 4 give 2.
uint32_t CountList(const uint32_t* texts, uint32_t capacity) {
    uint32_t n = 0;
    while (n < capacity && texts[n] != 0) ++n;
    return n;
}

// Empty pick places hold 0, so only entries from 1 are meaningful here.
bool Picked(const MVL_CreationRecord& r, uint32_t entry) {
    return std::find(std::begin(r.picks), std::end(r.picks), entry) != std::end(r.picks);
}

// A name unit the C library, in its "C" locale, calls alphanumeric and printable.
bool IsAsciiAlnum(char16_t unit) {
    // Only ASCII digits and letters pass; CheckCharacterName refuses any other unit below 256.
    return (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

} // namespace

// Needs exactly kSize bytes and reads the fields in fixed wire order. It returns false if the
// reader ran short or bytes are left over, leaving the fields partly filled; the caller then
// discards the record.
bool MVL_CreationOptions::Read(const uint8_t* data, size_t size) {
    if (size != kSize) return false;
    ByteReader r(data, size);
    for (uint32_t& v : originText) v = r.U32();
    for (uint32_t& v : originDescription) v = r.U32();
    // The free point pool sits between the origin lists and the attributes; each attribute then
    // takes three bytes: value, minimum, maximum.
    freePoints = r.U8();
    for (Attribute& a : attributes) {
        a.value = r.U8();
        a.minimum = r.U8();
        a.maximum = r.U8();
    }
    for (uint32_t& v : templateText) v = r.U32();
    for (uint32_t& v : templateDescription) v = r.U32();
    for (uint32_t& v : styleText) v = r.U32();
    for (uint32_t& v : styleDescription) v = r.U32();
    for (uint32_t& v : stylePose) v = r.U32();
    for (uint32_t& v : styleHandSlots) v = r.U32();
    // Four bytes between the style hand slots and the pick texts are not kept.
    r.Skip(4);
    for (uint32_t& v : pickText) v = r.U32();
    for (uint32_t& v : pickDescription) v = r.U32();
    for (uint32_t& v : backgroundText) v = r.U32();
    for (uint32_t& v : backgroundDescription) v = r.U32();
    for (uint16_t& v : pickCode) v = r.U16();
    return r.Ok() && r.Remaining() == 0;
}

uint32_t MVL_CreationRecord::PickedCount() const {
    return static_cast<uint32_t>(std::count_if(std::begin(picks), std::end(picks), [](uint8_t p) { return p != 0; }));
}

// ---- boxes ----------------------------------------------------------------------------------------------

void CMVL_Game::ShowCreationDescription() {
    // With no record or a zero description the box is cleared with a null text; a negative Format
    // result also counts as no text.
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t n = m_creation && m_creation->description != 0
                          ? m_textTable.Format(m_creation->description, text, CMVL_TextTable::kTextCapacity, 0)
                          : 0;
    m_uiEvent.SetMenuInfoText(n > 0 ? text : nullptr, std::max(n, 0));
}

void CMVL_Game::ShowCreationHint() {
    char16_t text[CMVL_TextTable::kTextCapacity];
    // Format2 receives hintValue for the hint text; a zero hint clears the hint area.
    const int32_t n = m_creation && m_creation->hint != 0
                          ? m_textTable.Format2(m_creation->hint, m_creation->hintValue, 0, text,
                                                CMVL_TextTable::kTextCapacity)
                          : 0;
    m_uiEvent.SetScreenHint(n > 0 ? text : nullptr, std::max(n, 0));
}

void CMVL_Game::ShowMenuBackground(uint32_t state) {
    const char* picture = state == CMVL_UIEvent::kStateLineup ? kCreationBackground : kListBackground;
    int32_t width = 0, height = 0;
    GetScreenSize(width, height);
    // A null renderer is passed when no engine exists; Load is called either way.
    m_menuBackground.Load(Engine() ? Engine()->Renderer() : nullptr, picture, kBackgroundShader, 0, 0);
    m_menuBackground.SetRectXYWH((width - kBackgroundSize) / 2, (height - kBackgroundSize) / 2, kBackgroundSize,
                                 kBackgroundSize);
    m_menuBackground.BuildQuad();
}

// ---- pages ----------------------------------------------------------------------------------------------

namespace {

// A panel is enabled exactly when it is named in shown; kAlwaysShown is enabled after the loop.
void ShowPanels(CMVL_UIEvent& ui, std::initializer_list<uint32_t> shown) {
    for (uint32_t panel : kPanels)
        ui.ShowEnabled(panel, std::find(shown.begin(), shown.end(), panel) != shown.end());
    ui.ShowEnabled(kAlwaysShown, 1);
}

} // namespace

// An out-of-range page keeps the current page but still redraws it; ResetCreationValues passes
// kCreationPages to get just that redraw.
void CMVL_Game::SetCreationPage(int32_t page) {
    if (page >= 0 && page < kCreationPages) m_creationPage = page;
    CMVL_UIEvent& ui = m_uiEvent;
    MVL_CreationRecord* r = m_creation.get();
    // Decides which tab and step pages 7 and 8 select.
    const bool withTemplate = r && r->templateChoice != 0;
    // A zero tab or step leaves that selection as it is.
    auto tabs = [&](uint32_t tab, uint32_t step) {
        if (tab) ui.SelectCreationTab(tab);
        if (step) ui.SelectCreationStep(step);
    };
    auto buttons = [&](bool on) {
        for (uint32_t id : {kBackButton, kNextButton}) ui.ShowEnabled(id, on);
    };
    switch (m_creationPage) {
    case 0:
        ui.OpenCharacterListScreen();
        ShowPanels(ui, {kOptionPanel, kDeleteButton});
        buttons(true);
        tabs(134, 57);
        ShowCharacterRows();
        break;
    case 1:
        ui.OpenLooksScreen();
        ShowMenuBackground(CMVL_UIEvent::kStateLooks);
        break;
    case 3:
        ui.OpenCreationScreen();
        ShowPanels(ui, {kAttributePanel, kAttributeReset});
        buttons(true);
        tabs(131, 0);
        if (r) {
            // The attribute page draws the pool and every value straight from the record's
            // options.
            ui.SetCreationPointsText(r->options.freePoints);
            for (uint32_t a = 0; a < MVL_CreationOptions::kAttributes; ++a)
                ui.SetCreationStatText(static_cast<int32_t>(a), r->options.attributes[a].value);
            r->hint = kHintAttributes;
            r->hintValue = 0;
            ShowCreationHint();
        }
        break;
    case 2: case 4: case 5: case 6: case 7: {
        ui.OpenCreationScreen();
        // Indexed by page; only rows 2, 4, 5 and 6 are read, since page 7 picks its tab from
        // withTemplate.
        static constexpr uint32_t kTabs[8][2] = {{}, {}, {129, 59}, {}, {130, 58}, {132, 60}, {133, 61}, {}};
        if (m_creationPage == 7) {
            ShowPanels(ui, {kBackgroundPanel, kOptionPanel});
            // On the background and name pages the option panel stays shown but is disabled, and
            // the back and next buttons are off.
            ui.SetObjectEnabled(kOptionPanel, 0);
            buttons(false);
            tabs(withTemplate ? 129 : 133, withTemplate ? 59 : 61);
            char16_t text[CMVL_TextTable::kTextCapacity];
            const int32_t n = m_textTable.Format(kTextChooseBackground, text, CMVL_TextTable::kTextCapacity, 0);
            ui.SetObjectText(kBackgroundHeading, 0, text, std::max(n, 0), CMVL_UIEvent::kKeepColour, 1, 0, 1);
        } else {
            ShowPanels(ui, {kOptionPanel});
            buttons(true);
            tabs(kTabs[m_creationPage][0], kTabs[m_creationPage][1]);
        }
        // Each list page starts at entry 1 when entered.
        m_creationScroll = 0;
        ShowCreationDescription();
        ShowCreationList();
        break;
    }
    case 8: {
        ui.OpenCreationScreen();
        ShowPanels(ui, {kNamePanel, kOptionPanel});
        ui.SetObjectEnabled(kOptionPanel, 0);
        buttons(false);
        tabs(withTemplate ? 129 : 133, withTemplate ? 59 : 61);
        // The name page has no hint, so clearing it empties the hint area.
        if (r) r->hint = 0;
        ShowCreationHint();
        char16_t text[CMVL_TextTable::kTextCapacity];
        const int32_t n = m_textTable.Format(kTextEnterName, text, CMVL_TextTable::kTextCapacity, 0);
        ui.SetObjectText(kNameHeading, 0, text, std::max(n, 0), CMVL_UIEvent::kKeepColour, 1, 0, 1);
        // The box is filled with the name kept by an earlier CheckCharacterName, so leaving and
        // returning to this page keeps what was typed.
        ui.SetObjectText(kNameBox, 0, r ? r->name : nullptr, r ? static_cast<int32_t>(r->nameLength) : 0, kWhite, 1,
                         0, 1);
        ui.SetFocus(kNameBox);
        break;
    }
    default:
        break;
    }
    // Every page but the looks page places the menu camera.
    if (m_creationPage != 1) PlaceMenuCamera(0, 0);
}

// Draws each visible row as entry scroll + row. Listed entries come from the options' text ids;
// rows past the list are blanked. On the template page the row right after the last counted
// template shows the no-template text: with 3 templates and scroll 0, row 4 is that row, marked
// while no template is chosen. Drawing the list also resets the hint to the list's hint.
void CMVL_Game::ShowCreationList() {
    PageChoices list;
    if (!m_creation || !FindPageList(*m_creation, m_creationPage, list)) return;
    MVL_CreationRecord& r = *m_creation;
    const uint32_t count = r.listCounts[list.kind];
    for (int32_t row = 1; row <= list.rows; ++row) {
        const uint32_t entry = static_cast<uint32_t>(m_creationScroll + row);   // 1-based
        char16_t text[CMVL_TextTable::kTextCapacity];
        uint32_t length = 0;
        bool marked = false;
        // An entry counts as listed by a non-zero text id within capacity, not by listCounts.
        if (entry <= list.capacity && list.texts[entry - 1] != 0) {
            // length goes in as the buffer size and comes back as the text length; a failed lookup
            // blanks the row.
            length = CMVL_TextTable::kTextCapacity;
            if (!m_tables.GetString(list.texts[entry - 1], text, &length)) length = 0;
            // Single-choice lists compare the record field named by the member pointer; the pick
            // list checks every pick place.
            marked = list.choice ? r.*list.choice == entry : Picked(r, entry);
        } else if (list.kind == MVL_CreationRecord::kTemplateList && entry == count + 1) {
            length = CMVL_TextTable::kTextCapacity;
            if (!m_tables.GetString(kTextNoTemplate, text, &length)) length = 0;
            // The no-template row is also marked when the stored choice lies past the counted
            // templates.
            marked = r.templateChoice == 0 || r.templateChoice > count;
        }
        const char16_t* shown = length > 0 ? text : nullptr;
        if (list.rows == kListRows)
            m_uiEvent.SetCreationListText(row, shown, static_cast<int32_t>(length), marked);
        else
            m_uiEvent.SetCreationOptionText(row, shown, static_cast<int32_t>(length), marked);
    }
    r.hint = list.hint;
    r.hintValue = 0;
    ShowCreationHint();
}

// Keeps scroll between 0 and count - rows: 20 picks in 14 rows allow scrolls 0 to 6. A list no
// longer than its rows never scrolls down. The list is redrawn even when the scroll did not move.
void CMVL_Game::ScrollCreationList(int32_t up) {
    PageChoices list;
    if (!m_creation || !FindPageList(*m_creation, m_creationPage, list)) return;
    const int32_t count = static_cast<int32_t>(m_creation->listCounts[list.kind]);
    if (up) {
        if (m_creationScroll > 0) --m_creationScroll;
    } else if (m_creationScroll < count - list.rows) {
        ++m_creationScroll;
    }
    ShowCreationList();
}

// On page 0 the row goes to the character list. Otherwise entry = row + scroll; listed is true
// only for an entry within capacity with a non-zero text id.
void CMVL_Game::ClickCreationEntry(int32_t row) {
    if (m_creationPage == 0) {
        SelectCharacterRow(row);
        return;
    }
    PageChoices list;
    if (!m_creation || !FindPageList(*m_creation, m_creationPage, list)) return;
    MVL_CreationRecord& r = *m_creation;
    const MVL_CreationOptions& o = r.options;
    const int32_t entry = row + m_creationScroll;
    const bool listed = entry >= 1 && entry <= static_cast<int32_t>(list.capacity) && list.texts[entry - 1] != 0;
    // Entries fit in 8 bits because they are only stored when listed, and capacities bound them.
    const uint8_t e = static_cast<uint8_t>(entry);
    switch (m_creationPage) {
    case 2: {
        const uint32_t count = r.listCounts[MVL_CreationRecord::kTemplateList];
        // Only a listed template or the no-template row (count + 1) is taken; other rows are
        // ignored.
        if (!listed && (entry < 1 || entry > static_cast<int32_t>(count) + 1)) return;
        const bool again = listed && r.templateChoice == e;
        // Clicking the chosen template again, or the no-template row, clears the choice.
        r.templateChoice = listed && !again ? e : 0;
        if (r.templateChoice != 0) {
            r.description = o.templateDescription[r.templateChoice - 1];
            // A chosen template sets its description and asks the server for its values;
            // OnTemplateData applies them.
            RequestClassTemplate(r.templateChoice);
        } else {
            // Clicking the chosen template again shows the general template help.
            if (again) r.description = kTextTemplateHelp;
            r.style = 0;
            r.pose = 0;
            r.handSlots = 0;
            RefreshPreviewPose();
            // Holding Shift keeps the attribute values and other choices when the template is
            // dropped.
            if (!KeyHeld(plat::VK_SHIFT)) ResetCreationValues(0);
        }
        break;
    }
    case 4:
        // Styles and picks cannot be changed while a template is chosen.
        if (r.templateChoice != 0 || !listed) return;
        // Clicking the chosen style clears it; the description still follows the clicked entry.
        r.style = r.style == e ? 0 : e;
        r.description = o.styleDescription[entry - 1];
        r.pose = r.style ? o.stylePose[r.style - 1] : 0;
        r.handSlots = r.style ? o.styleHandSlots[r.style - 1] : 0;
        RefreshPreviewPose();
        break;
    case 5:
        if (r.templateChoice != 0 || !listed) return;
        // Picks toggle. A new pick fills the first empty place, only while fewer than kMaxPicked
        // are taken; the description changes only when a pick is added.
        if (Picked(r, e)) {
            std::replace(std::begin(r.picks), std::end(r.picks), e, uint8_t{0});
        } else if (r.PickedCount() < MVL_CreationRecord::kMaxPicked) {
            *std::find(std::begin(r.picks), std::end(r.picks), uint8_t{0}) = e;
            r.description = o.pickDescription[entry - 1];
        }
        break;
    case 6:
    case 7:
        if (!listed) return;
        // Origin and background share one toggle through the member pointer.
        r.*list.choice = r.*list.choice == e ? 0 : e;
        r.description = list.descriptions[entry - 1];
        break;
    default:
        return;
    }
    // The description is drawn first, then the list, which also resets the hint.
    ShowCreationDescription();
    ShowCreationList();
}

// Attributes are 1-based and locked while a template is chosen. Up moves one point from the pool
// if the pool is not empty and the value is below its maximum; down returns one point if the value
// is above its minimum. Value 5 with minimum 3, maximum 8 and pool 2 becomes 6 with pool 1. The
// texts are redrawn even when nothing changed.
void CMVL_Game::ChangeAttribute(int32_t attribute, int32_t up) {
    if (!m_creation || m_creation->templateChoice != 0) return;
    if (attribute < 1 || attribute > static_cast<int32_t>(MVL_CreationOptions::kAttributes)) return;
    MVL_CreationOptions& o = m_creation->options;
    MVL_CreationOptions::Attribute& a = o.attributes[attribute - 1];
    if (up) {
        if (o.freePoints > 0 && a.value < a.maximum) {
            ++a.value;
            --o.freePoints;
        }
    } else if (a.value > a.minimum) {
        --a.value;
        ++o.freePoints;
    }
    m_uiEvent.SetCreationPointsText(o.freePoints);
    m_uiEvent.SetCreationStatText(attribute - 1, a.value);
    // Each attribute has its own help text: attribute 2 shows text 89.
    m_creation->description = kTextAttributeHelp + static_cast<uint32_t>(attribute);
    ShowCreationDescription();
}

void CMVL_Game::ShowAttributeHelp(int32_t attribute) {
    if (!m_creation || attribute < 1 || attribute > static_cast<int32_t>(MVL_CreationOptions::kAttributes)) return;
    m_creation->description = kTextAttributeHelp + static_cast<uint32_t>(attribute);
    ShowCreationDescription();
}

// Shows the entry's description when it has one; on the template page with no template chosen, any
// other row shows the template help, and elsewhere nothing changes.
void CMVL_Game::ShowEntryHelp(int32_t row) {
    PageChoices list;
    if (!m_creation || !FindPageList(*m_creation, m_creationPage, list)) return;
    const int32_t entry = row + m_creationScroll;
    if (entry < 1) return;
    const uint32_t description =
        entry <= static_cast<int32_t>(list.capacity) ? list.descriptions[entry - 1] : 0;
    if (description != 0)
        m_creation->description = description;
    else if (m_creationPage == 2 && m_creation->templateChoice == 0)
        m_creation->description = kTextTemplateHelp;
    else
        return;
    ShowCreationDescription();
}

// Restores the pool and values saved in defaults by OnNewCharacterData and clears every choice and
// pick. With takeFigure the appearance is taken again from the selected lineup figure, or
// kFirstHair when selectedFigure is negative, and the preview is rebuilt. It ends by redrawing the
// current page.
void CMVL_Game::ResetCreationValues(int32_t takeFigure) {
    if (!m_creation) return;
    MVL_CreationRecord& r = *m_creation;
    r.options.freePoints = r.defaults[0];
    for (uint32_t a = 0; a < MVL_CreationOptions::kAttributes; ++a) r.options.attributes[a].value = r.defaults[a + 1];
    r.background = r.style = r.origin = r.templateChoice = 0;
    r.pose = r.handSlots = 0;
    std::fill(std::begin(r.picks), std::end(r.picks), uint8_t{0});
    if (takeFigure) {
        constexpr uint32_t kFirstHair = 1u << 27;
        r.appearance = r.selectedFigure >= 0 ? LineUpAppearance(r.selectedFigure) : kFirstHair;
        RebuildCreationPreview();
    }
    m_uiEvent.SetCreationPointsText(r.options.freePoints);
    for (uint32_t a = 0; a < MVL_CreationOptions::kAttributes; ++a)
        m_uiEvent.SetCreationStatText(static_cast<int32_t>(a), r.options.attributes[a].value);
    SetCreationPage(kCreationPages);
}

// Forward tries to leave a page and is refused with a message when its requirement is unmet; back
// always moves. A chosen template skips pages 3 to 6, and a list without backgrounds skips page 7.
// On page 0 forward submits the chosen character and back opens the world list.
void CMVL_Game::CreationNext(int32_t forward) {
    MVL_CreationRecord* r = m_creation.get();
    const bool withTemplate = r && r->templateChoice != 0;
    const bool noBackgrounds = !r || r->listCounts[MVL_CreationRecord::kBackgroundList] == 0;
    auto refuse = [&](uint32_t text, uint32_t value) { m_uiEvent.ShowMessage(1, text, value, 0, 1); };
    // Pages after 0 need a record, since r is used below without checks.
    if (m_creationPage != 0 && !r) return;
    switch (m_creationPage) {
    case 0:
        if (forward) m_uiEvent.SubmitCharacter();
        else m_uiEvent.OpenWorldListScreen();
        break;
    case 1:
        if (forward) {
            SetCreationPage(2);
        } else {
            BuildLineUp();
            m_uiEvent.OpenLineupScreen();
            ShowMenuBackground(CMVL_UIEvent::kStateLineup);
        }
        break;
    case 2:
        if (!forward) SetCreationPage(1);
        else if (withTemplate) SetCreationPage(noBackgrounds ? 8 : 7);
        else SetCreationPage(3);
        break;
    case 3:
        if (!forward) SetCreationPage(2);
        else if (r->options.freePoints > 0) refuse(kTextPointsLeft, 0);
        else SetCreationPage(4);
        break;
    case 4:
        if (!forward) SetCreationPage(3);
        else if (r->style == 0) refuse(kTextNoStyle, 0);
        else SetCreationPage(5);
        break;
    case 5:
        if (!forward) SetCreationPage(4);
        else if (r->PickedCount() < MVL_CreationRecord::kMaxPicked) refuse(kTextTooFewPicks, MVL_CreationRecord::kMaxPicked);
        else SetCreationPage(6);
        break;
    case 6:
        if (!forward) SetCreationPage(5);
        else if (r->origin == 0) refuse(kTextNoOrigin, 0);
        else SetCreationPage(noBackgrounds ? 8 : 7);
        break;
    case 7:
        if (!forward) SetCreationPage(withTemplate ? 2 : 6);
        else if (r->background == 0) refuse(kTextChooseBackground, 0);
        else SetCreationPage(8);
        break;
    case 8:
        // Back from the name page goes to backgrounds if there are any, else to templates or
        // origins.
        if (!forward) SetCreationPage(!noBackgrounds ? 7 : withTemplate ? 2 : 6);
        else if (CheckCharacterName()) SendNewCharacter();
        break;
    default:
        break;
    }
}

// Copies up to kNameUnits units from the name box into the record, also when the name is then
// refused. Rules: not empty, no space, and any unit below 256 must be an ASCII letter or digit;
// units from 256 up pass. Names with a narrow unit need at least 3 units, and names whose narrow
// units are all digits are refused. "ab" is too short, "123" and "12" beside a wide unit are
// refused, "a1b" passes, and two wide units pass.
bool CMVL_Game::CheckCharacterName() {
    if (!m_creation) return false;
    MVL_CreationRecord& r = *m_creation;
    char16_t name[MVL_CreationRecord::kNameUnits + 1] = {};
    m_uiEvent.GetCreationName(name, MVL_CreationRecord::kNameUnits + 1);
    r.nameLength = 0;
    std::fill(std::begin(r.name), std::end(r.name), u'\0');
    while (r.nameLength < MVL_CreationRecord::kNameUnits && name[r.nameLength] != 0) {
        r.name[r.nameLength] = name[r.nameLength];
        ++r.nameLength;
    }
    auto refuse = [&](uint32_t text, uint32_t value) {
        m_uiEvent.ShowMessage(1, text, value, 0, 1);
        return false;
    };
    if (r.nameLength == 0) return refuse(kTextEnterName, 0);
    bool narrow = false, nonDigit = false, letter = false;
    for (uint32_t i = 0; i < r.nameLength; ++i) {
        const char16_t unit = r.name[i];
        if (unit == u' ') return refuse(kTextBlankInName, 0);
        if (unit < 256) {
            if (!IsAsciiAlnum(unit)) return refuse(kTextBadName, 0);
            narrow = true;
            const bool digit = unit >= u'0' && unit <= u'9';
            // For narrow units, nonDigit and letter are set together; only wide units set nonDigit
            // alone.
            nonDigit = nonDigit || !digit;
            letter = letter || !digit;
        } else {
            nonDigit = true;
        }
    }
    if (narrow && r.nameLength < kMinNameUnits) return refuse(kTextShortName, kMinNameUnits);
    if (!nonDigit || (narrow && !letter)) return refuse(kTextBadName, 0);
    return true;
}

// Builds the request: slot byte (chosen row + 1), three zero bytes, appearance, kNameUnits name
// units padded with zeros, pick codes padded to kPickPlaces, style, background, each attribute
// value, a flag byte, origin and template. It then shows the connecting message and waits for a
// reply.
void CMVL_Game::SendNewCharacter() {
    if (!m_creation) return;
    const MVL_CreationRecord& r = *m_creation;
    const MVL_CreationOptions& o = r.options;
    ByteWriter w;
    w.U8(static_cast<uint8_t>(m_chosenRow + 1));
    w.U8(0);
    w.U8(0);
    w.U8(0);
    w.U32(r.appearance);
    for (uint32_t i = 0; i < MVL_CreationRecord::kNameUnits; ++i) w.U16(i < r.nameLength ? r.name[i] : 0);
    uint32_t packed = 0;
    for (uint8_t pick : r.picks) {
        // Empty or out-of-range picks are skipped, so the codes are packed to the front.
        if (pick == 0 || pick > MVL_CreationOptions::kPicks) continue;
        // Only the low byte of the 16-bit pick code is sent.
        w.U8(static_cast<uint8_t>(o.pickCode[pick - 1]));
        ++packed;
    }
    for (; packed < MVL_CreationRecord::kPickPlaces; ++packed) w.U8(0);
    w.U8(r.style);
    w.U8(r.background);
    for (const MVL_CreationOptions::Attribute& a : o.attributes) w.U8(a.value);
    const uint32_t type = CZPH_CharacterManager::Type(r.appearance);
    // The flag is 1 for appearance types 1, 3 and 5, and 0 for every other type.
    w.U8(type == 1 || type == 3 || type == 5 ? 1 : 0);
    w.U8(r.origin);
    w.U8(r.templateChoice);
    SendRequest(kNewCharData, w, kLobbyClass);
    TraceSent("CLIENT:: Sent new char data\n");
    m_uiEvent.ShowMessage(1, kTextConnecting, 0, 0, 0);
    m_menuScene.ForceRedraw();
}

// Drops the record and returns to the character list page.
void CMVL_Game::FreeCreationData() {
    m_creation.reset();
    SetCreationPage(0);
}

// Disarms the reply countdown and parses into a fresh record; on failure it logs out, returns to
// the title and shows the bad-data text, leaving m_creation as it was. On success the record
// replaces the old one, list lengths are counted and the starting values are saved for
// ResetCreationValues before the lineup opens.
void CMVL_Game::OnNewCharacterData() {
    m_responseCountdown.SetArmed(false);
    auto record = std::make_unique<MVL_CreationRecord>();
    if (!record->options.Read(m_receiveBuffer, m_received.length)) {
        Logout(1);
        m_uiEvent.ReturnToTitle();
        m_uiEvent.ShowMessage(1, kTextBadCreationData, 0, 0, 1);
        return;
    }
    m_creation = std::move(record);
    MVL_CreationRecord& r = *m_creation;
    int32_t width = 0, height = 0;
    GetScreenSize(width, height);
    r.picture.Load(Engine() ? Engine()->Renderer() : nullptr, kCreationBackground, kBackgroundShader, 0, 0);
    r.picture.SetRectXYWH((width - kBackgroundSize) / 2, (height - kBackgroundSize) / 2, kBackgroundSize,
                             kBackgroundSize);
    r.picture.BuildQuad();
    TraceReceived("CLIENT:: Received new character data\n");
    const MVL_CreationOptions& o = r.options;
    r.listCounts[MVL_CreationRecord::kBackgroundList] = CountList(o.backgroundText, MVL_CreationOptions::kBackgrounds);
    r.listCounts[MVL_CreationRecord::kStyleList] = CountList(o.styleText, MVL_CreationOptions::kStyles);
    r.listCounts[MVL_CreationRecord::kPickList] = CountList(o.pickText, MVL_CreationOptions::kPicks);
    r.listCounts[MVL_CreationRecord::kTemplateList] = CountList(o.templateText, MVL_CreationOptions::kTemplates);
    r.listCounts[MVL_CreationRecord::kOriginList] = CountList(o.originText, MVL_CreationOptions::kOrigins);
    // defaults[0] holds the pool and defaults[1..] the attribute values, the layout
    // ResetCreationValues reads.
    r.defaults[0] = o.freePoints;
    for (uint32_t a = 0; a < MVL_CreationOptions::kAttributes; ++a) r.defaults[a + 1] = o.attributes[a].value;
    m_creationScroll = 0;
    BuildLineUp();
    m_uiEvent.OpenLineupScreen();
    ShowMenuBackground(CMVL_UIEvent::kStateLineup);
}

// Without a record only the preview pose is refreshed. Otherwise the template's attribute values
// replace the current ones and the pool drops to 0, then picks, style and origin are read, and the
// pose and hand slots follow the style.
void CMVL_Game::OnTemplateData() {
    if (m_received.length != kTemplateDataSize) return;
    TraceReceived("CLIENT:: Received template data\n");
    if (m_creation) {
        MVL_CreationRecord& r = *m_creation;
        MVL_CreationOptions& o = r.options;
        ByteReader in = ReceivedPayload();
        // The first four payload bytes are not used.
        in.Skip(4);
        for (MVL_CreationOptions::Attribute& a : o.attributes) a.value = in.U8();
        o.freePoints = 0;
        // Choices past the lists the server sent are taken as none.
        for (uint8_t& pick : r.picks) {
            pick = in.U8();
            if (pick > MVL_CreationOptions::kPicks || (pick != 0 && o.pickText[pick - 1] == 0)) pick = 0;
        }
        r.style = in.U8();
        if (r.style > MVL_CreationOptions::kStyles || (r.style != 0 && o.styleText[r.style - 1] == 0)) r.style = 0;
        r.origin = in.U8();
        if (r.origin > MVL_CreationOptions::kOrigins || (r.origin != 0 && o.originText[r.origin - 1] == 0))
            r.origin = 0;
        r.pose = r.style ? o.stylePose[r.style - 1] : 0;
        r.handSlots = r.style ? o.styleHandSlots[r.style - 1] : 0;
        m_uiEvent.SetCreationPointsText(o.freePoints);
        for (uint32_t a = 0; a < MVL_CreationOptions::kAttributes; ++a)
            m_uiEvent.SetCreationStatText(static_cast<int32_t>(a), o.attributes[a].value);
        // Returns to the template page to show the applied choices.
        SetCreationPage(2);
    }
    RefreshPreviewPose();
}
