#include "tools/datagen/SampleGameTheme.h"

#include "tools/datagen/SampleGameWindowContents.h"

#include "gui/GUICharSpaceAreas.h"
#include "platform/core/Files.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/SampleTexts.h"
#include "tools/datagen/ThemeProjectBuilder.h"
#include "tools/datagen/UIProjectWriters.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <set>

namespace datagen {

namespace {

using G = GameThemeText;
using L = GameLabelText;
using C = ThemeColour;
using Box = ThemeBox;
using P = GameUIPart;
using namespace gamewindows;

constexpr uint32_t kExperience = 0xFFD0B030u, kTargetHealth = 0xFFD04020u;

constexpr uint32_t kSlotOutline = 0xFFFFFF00u;
constexpr uint32_t kChatWindows[] = {71, 1036, 1055};
constexpr uint32_t kChatTabs[3][6] = {{74, 72, 73, 79, 81, 82}, {1041, 1043, 1042, 1044, 1045, 1046},
                                      {1060, 1062, 1061, 1063, 1064, 1065}};
// Title bar, close and layout button of each chat layout, and its list.
constexpr uint32_t kChatControls[3][4] = {{75, 77, 80, 78}, {1050, 1040, 1052, 1049}, {1069, 1059, 1071, 1068}};
constexpr uint32_t kChatEntry = 946;
constexpr uint32_t kRestoreWindow = 63;
constexpr uint32_t kHudBar = 46;
// The HUD's buttons on its bar, with their captions: each names what its menu holds (the game's windows, the
// own character's pages, the social lists, the options, help and leaving, the emotes and actions).
constexpr uint32_t kHudButtons[8][2] = {{44, G::kMenu}, {49, G::kWindows}, {50, G::kSelf}, {51, G::kSocial},
                                        {52, G::kSystem}, {53, G::kActions}, {48, G::kHide}, {54, G::kHelp}};
// The connection window's lights, one shown at a time for the ping: good, slow, bad.
constexpr uint32_t kConnectionLamps[3][2] = {{3, 0xFF40D040u}, {5, 0xFFE0B020u}, {4, 0xFFE03030u}};
constexpr uint32_t kBagWindow = 286;
// The information window, its title bar, close button and box.
constexpr uint32_t kInformationWindow = 665, kInformationBar = 668, kInformationClose = 666, kInformationBox = 670;
// The character window, its title bar and close button.
constexpr uint32_t kCharacterWindow = 249, kCharacterBar = 252, kCharacterClose = 250;
// The world map window, its title bar, the area the client's world map view draws into, and its close button.
constexpr uint32_t kWorldMapWindow = 891, kWorldMapBar = 901, kWorldMapArea = 892, kWorldMapClose = 902;
// The windows laid out by hand; every other window is laid out by its parts.
constexpr uint32_t kHandLaid[] = {0, 6, 34, 66, 71, 1036, 1055, 63, 880, kBagWindow, kInformationWindow, kCharacterWindow, 671,
                                  kWorldMapWindow};
// The popup menu: its ten rows (row k is 670 + 2k, its entry 671 + 2k), stacked under its title.
constexpr uint32_t kPopupMenu = 671, kPopupRows = 10;
constexpr float kPopupWidth = 200, kPopupTitleHeight = 26, kPopupRowHeight = 24;
// The bag's parts: its title bar and close button, the group tabs, the side pocket's and the auction's
// buttons; the worn slots, each with the object the UI commands light beside it (0 for none); the slots of
// the shown group; the slot that takes what the pointer holds, the gold's hover image, text and weight.
constexpr uint32_t kBagTitleBar = 289, kBagClose = 290, kBagPocket = 334, kBagAuction = 335;
constexpr uint32_t kBagGroupTabs[] = {336, 337, 338};
constexpr uint32_t kWornSlots[9][2] = {{293, 292}, {295, 294}, {303, 302}, {299, 298}, {305, 306},
                                       {301, 300}, {307, 304}, {297, 296}, {309, 0}};
constexpr uint32_t kFirstBagSlot = 311, kBagSlots = 16;
constexpr uint32_t kDropSlot = 333, kGoldImage = 331, kGoldText = 332, kWeightText = 330, kWeightGauge = 328;
// The runtime draws the pointer's count into its space from a row near the bottom on, and its floating labels into
// theirs from the top in the order it hands them out: the boxes there start below the labels the sample scene
// with its floating texts shows at once.
constexpr int32_t kPointerCountTop = kGUIPointerCountTop;
constexpr int32_t kLabelRowsInUse = (kGameLabelsShown + kGUILabelsPerRow - 1) / kGUILabelsPerRow * kGUILabelHeight;
// Its tooltip takes the left half of its space, all rows, and the filter reads one column past it.
constexpr int32_t kTooltipColumns = kGUITooltipColumns + 1;
// The item slots' counts, 12 by 12 texels, take the top of space 5's right half beside it: eight rows of 21.
constexpr int32_t kCountRows = 8 * 12;
// Space 2 shared: the text boxes that spill over take its top rows, the lists the rest.
constexpr int32_t kSpillRows = 110;
// The game's page is twice as high as it is wide: every window's title, buttons and tabs have their cells.
constexpr int32_t kPageHeight = 2048;
// The window the world entry's reset sends to the back of the drawing order, which the restore after Hide
// shows with all it holds: nothing of ours to draw there, so a container.
constexpr uint32_t kBackWindow = 805;
// The windows the world entry's reset only hides (one of them made see-through with the two images it holds),
// which nothing shows, fills or names: with nothing of theirs to show, the sample game project leaves them out
// as it does the menus' message box.
constexpr uint32_t kUnnamedWindows[] = {85, 92, 692, 831};
// The menus' message box: the game's screens never show it, and a restore after Hide would show it for good (it
// has no handler in the world), so the sample game project leaves it out.
constexpr uint32_t kMessageBox = 150;
// The width of the bag and of every window laid out by its parts.
constexpr float kWindowWidth = 336;
// The screens, which share one saved place: whichever closed last, the next opens there.
constexpr uint32_t kScreens[] = {249, kBagWindow, 381, 428, 475, 522, 618};

class GameThemeBuilder : public ThemeProjectBuilder {
public:
    // The project for the screen width. The page holds the cells of both widths: the 1024 layout's first, the
    // 800 layout's after them, so a project of either width names cells of the one page both load.
    GameThemeBuilder(int32_t screenWidth, uint32_t language, bool paint, const std::vector<GameUIWindow>& windows)
        : ThemeProjectBuilder(1024, language, paint, 2, "uigame_en.dds", kPageHeight), m_windows(windows) {
        Build();
        if (screenWidth == 800) {
            Restart(800);
            Build();
        }
    }

    void Build() {
        // The game has many more boxes and lists than the menu: they spill over into the spaces left.
        m_lines = SpaceShelf{SpaceBand{1}, SpaceBand{kGUILabelSpace, kLabelRowsInUse},
                             SpaceBand{kGUIPointerCountSpace, 0, kPointerCountTop},
                             SpaceBand{kGUITooltipSpace, kCountRows, 511, kTooltipColumns},
                             SpaceBand{2, 0, kSpillRows}};
        m_lists = SpaceShelf{SpaceBand{3}, SpaceBand{6}, SpaceBand{2, kSpillRows}};
        m_counts = SpaceShelf{SpaceBand{kGUITooltipSpace, 0, kCountRows, kTooltipColumns}};
        m_placed.clear();
        m_writer.Push();
        StatusPanel();
        EffectStrip();
        MiniMap();
        Connection();
        MessageWindow();
        for (int32_t layout = 0; layout < 3; ++layout) ChatWindow(layout);
        ChatEntry();
        HudBar();
        ActionBar();
        TargetFrame();
        RestoreButton();
        m_screensTop = ScreensTop();
        Bag();
        InformationWindow();
        CharacterWindow();
        WorldMapWindow();
        PopupMenu();
        for (const GameUIWindow& w : m_windows) {
            if (std::find(std::begin(kHandLaid), std::end(kHandLaid), w.id) != std::end(kHandLaid) || w.id == kMessageBox ||
                std::find(std::begin(kUnnamedWindows), std::end(kUnnamedWindows), w.id) != std::end(kUnnamedWindows))
                continue;
            if (w.id == kBackWindow) {
                Holder(kBackWindow);
                End();
                continue;
            }
            Generic(w);
        }
        Leftovers();
        m_writer.Pop();
    }

    // A container, neither drawn nor hit; closed with End.
    void Holder(uint32_t id) {
        PrjObject holder = Object({0, 0, m_width, m_height}, id);
        holder.container = 1;
        m_writer.Image(holder, m_canvas.UvStretched(Cell("clear", 4, 4, [](const ThemeCell&) {})));
        m_writer.Push();
    }

private:
    void Gauge(uint32_t id, const Box& b, uint32_t fill) {
        const ThemeCell trough = Cell("trough", 32, 8, [&](const ThemeCell& c) {
            m_canvas.Fill(c, C::kField);
            m_canvas.Bevel(c, 1, C::kBevelDark, C::kBevelLight);
        });
        m_writer.HGauge(Object(b, id), m_canvas.UvStretched(trough), fill, PrjQuad{}, 0, -1);
        m_placed.insert(id);
    }
    void Slider(uint32_t id, const Box& b) {
        PrjObject o = Object(b, id);
        o.colour = C::kButtonBottom;
        o.textureKind = -1;
        m_writer.StyledOnly(5, o);
        m_placed.insert(id);
    }
    // An item, power or skill cell: a sunken square the icon is drawn over, with its count in a space of
    // its own where the client counts what the slot shows. A slot whose count the client never sets has
    // none, and its count box's quad is not drawn.
    void Slot(uint32_t id, const Box& b, bool counted = true) {
        const ThemeCell frame = Cell("slot", 32, 32, [&](const ThemeCell& c) {
            m_canvas.Gradient(c, 0xFF141A26u, 0xFF263044u);
            m_canvas.Bevel(c, 2, C::kBevelDark, C::kBorderDark);
        });
        PrjQuad count{};
        if (!counted) count.fill(-1.0f);
        if (counted && !m_counts.Take(12, 12, count)) m_fits = false;
        const int32_t countSpace = counted ? static_cast<int32_t>(m_counts.Space()) : -1;
        m_writer.IconSlot(Object(b, id), m_canvas.UvStretched(frame), kSlotOutline, 1, countSpace, count);
        m_placed.insert(id);
    }
    void Control(uint32_t id, const Box& b, uint32_t text) {
        Button(id, b, text);
        m_placed.insert(id);
    }
    void Check(uint32_t id, const Box& b, uint32_t text, bool tab) {
        if (tab)
            Tab(id, b, text);
        else
            CheckBox(id, b, text);
        m_placed.insert(id);
    }
    // An image the client shows, hides or hits: the connection's three lights are lamps of their colour;
    // every other draws nothing, since a symbol there would stand for nothing a player can tell.
    void Mark(uint32_t id, const Box& b) {
        m_placed.insert(id);
        for (const auto& [lamp, colour] : kConnectionLamps)
            if (lamp == id) {
                Image(b, id, Cell("lamp" + std::to_string(id), 16, 16, [&, colour = colour](const ThemeCell& c) {
                    m_canvas.Disc(c, 8, 8, 7, C::kBevelDark);
                    m_canvas.Disc(c, 8, 8, 5, colour);
                }));
                return;
            }
        Image(b, id, Cell("clear", 4, 4, [](const ThemeCell&) {}));
    }
    void Text(uint32_t id, const Box& b, int32_t limit = 64) {
        TextBox(id, b, limit, 0);
        m_placed.insert(id);
    }
    // A box the client writes a value into, named by the label beside it or over its column: a window
    // showing a bare number does not fit.
    void Value(uint32_t id, const Box& b, uint32_t label) {
        m_fits = m_fits && label != 0;
        Text(id, b, kGameValueChars);
    }
    // A control's caption of its own: a control without one would read as a placeholder, and does not fit.
    uint32_t Caption(uint32_t id) {
        const auto named = NamedControls().find(id);
        m_fits = m_fits && named != NamedControls().end();
        return named != NamedControls().end() ? named->second : 0;
    }
    void Open(uint32_t id, const Box& b, uint32_t title, uint32_t shown, uint32_t titleBar = 0) {
        Window(id, b, title, 0, shown, titleBar);
        m_placed.insert(id);
        if (titleBar) m_placed.insert(titleBar);
    }

    // Health, mana and experience with their values, top left; each value's box holds the longest the client
    // writes there ("Chi: 100%").
    void StatusPanel() {
        const Box b{8, 8, 236, 76};
        Window(NextDecoration(), b, 0);
        const uint32_t rows[3][3] = {{56, 60, kHealth}, {57, 61, kMana}, {58, 62, kExperience}};
        for (int32_t i = 0; i < 3; ++i) {
            const float y = b.y + 8 + static_cast<float>(i) * 22;
            Gauge(rows[i][0], {b.x + 8, y + 2, 124, 14}, rows[i][2]);
            Text(rows[i][1], {b.x + 136, y, 92, 18}, 16);
        }
        End();
    }
    void EffectStrip() {
        const Box b{8, 88, 236, 28};
        Window(NextDecoration(), b, 0);
        for (uint32_t i = 0; i < 10; ++i) Slot(806 + i, {b.x + 6 + static_cast<float>(i) * 22, b.y + 4, 20, 20});
        End();
    }
    // The mini map and the connection window under it at the top right; on the small screen the map is a
    // little shorter, so that the merchants fit between the connection window and the HUD's bar.
    float MiniMapHeight() const { return Small() ? 190 : 212; }
    float UnderConnection() const { return 8 + MiniMapHeight() + 4 + 32 + 8; }
    void MiniMap() {
        const Box b{m_width - 188, 8, 180, MiniMapHeight()};
        // The minimap view draws its picture and markers before the GUI: the window leaves its area open. The view
        // stretches a square part of the map picture over the area, so the area is square.
        const float side = b.h - 72;
        const Box area{b.x + (b.w - side) / 2, b.y + 30, side, side};
        WindowAround(34, b, area, G::kMap);
        m_placed.insert(34);
        Image(area, 35, Cell("clear", 4, 4, [](const ThemeCell&) {}));
        m_placed.insert(35);
        // The name label's tooltip names what lies under the pointer on the map, and shows while the pointer is
        // over the label: the label covers the whole area.
        Mark(36, area);
        Mark(37, {area.x + area.w - 20, area.y + 4, 16, 16});
        const uint32_t buttons[4][2] = {{39, G::kZoomOut}, {40, G::kZoomIn}, {41, G::kWorldMap}, {38, G::kClose}};
        for (int32_t i = 0; i < 4; ++i)
            Control(buttons[i][0], {b.x + 6 + static_cast<float>(i) * 42, b.y + b.h - 34, 40, 26}, buttons[i][1]);
        End();
    }
    void Connection() {
        const Box b{m_width - 188, UnderConnection() - 40, 180, 32};
        Open(0, b, 0, 1);
        for (uint32_t i = 0; i < 4; ++i) Mark(i == 0 ? 1 : 2 + i, {b.x + 8 + static_cast<float>(i) * 20, b.y + 8, 16, 16});
        Control(2, {b.x + 112, b.y + 5, 60, 22}, G::kClose);
        End();
    }
    bool Small() const { return m_width < 1024; }
    // The left column under the effect strip: the information window, then the message window above the chat.
    // On the small screen the three are shorter, so that each stands clear of the others; each box still shows
    // four lines, as many as the message of the day with the letters' count under it.
    float ChatHeight() const { return Small() ? 194 : 214; }
    float ChatTop() const { return m_height - 34 - ChatHeight(); }
    static constexpr float kInformationTop = 120;
    float InformationHeight() const { return Small() ? 124 : 164; }
    void MessageWindow() {
        const float top = Small() ? kInformationTop + InformationHeight() + 4 : ChatTop() - 138;
        const Box b{8, top, 300, Small() ? ChatTop() - 4 - top : 130};
        Open(66, b, G::kMessages, 1, 69);
        List(68, {b.x + 8, b.y + 30, 284, b.h - 64});
        m_placed.insert(68);
        Control(67, {b.x + 232, b.y + b.h - 30, 60, 24}, G::kClose);
        End();
    }
    void ChatWindow(int32_t layout) {
        const Box b{8, ChatTop(), 300, ChatHeight()};
        const uint32_t* controls = kChatControls[layout];
        Open(kChatWindows[layout], b, G::kChat, layout == 0 ? 1 : 0, controls[0]);
        for (uint32_t i = 0; i < 6; ++i)
            Check(kChatTabs[layout][i], {b.x + 6 + static_cast<float>(i) * 48, b.y + 30, 46, 22}, G::kChannels + i, true);
        List(controls[3], {b.x + 8, b.y + 56, 284, b.h - 94});
        m_placed.insert(controls[3]);
        Control(controls[2], {b.x + 8, b.y + b.h - 32, 80, 24}, G::kLayout);
        Control(controls[1], {b.x + 232, b.y + b.h - 32, 60, 24}, G::kClose);
        End();
    }
    void ChatEntry() {
        const Box b{8, m_height - 32, 300, 28};
        Window(NextDecoration(), b, 0);
        Entry(kChatEntry, {b.x + 3, b.y + 3, 294, 22}, 64);
        m_placed.insert(kChatEntry);
        End();
    }
    // The HUD's bar above the action bar and its buttons, drawn after it: the client makes the bar see-through,
    // which hides everything under it from the pointer, so the buttons are the bar's siblings. Their holder
    // is a container, neither drawn nor hit: a click between the buttons still reaches the world.
    void HudBar() {
        const Box b{316, m_height - 92, 8 * 58 + 4, 30};
        const PrjQuad clear = m_canvas.UvStretched(Cell("clear", 4, 4, [](const ThemeCell&) {}));
        PrjObject holder = Object(b, NextDecoration());
        holder.container = 1;
        m_writer.Image(holder, clear);
        m_writer.Push();
        m_writer.Image(Object(b, kHudBar), clear);
        m_placed.insert(kHudBar);
        for (int32_t i = 0; i < 8; ++i)
            Control(kHudButtons[i][0], {b.x + 2 + static_cast<float>(i) * 58, b.y + 3, 56, 24}, kHudButtons[i][1]);
        End();
    }
    // The hot bar: its four page tabs, the action bar's ten cells and its close button.
    void ActionBar() {
        const Box b{316, m_height - 58, 470, 54};
        Open(6, b, 0, 1);
        for (uint32_t i = 0; i < 4; ++i)
            Check(8 + i, {b.x + 4 + static_cast<float>(i % 2) * 28, b.y + 3 + static_cast<float>(i / 2) * 25, 27, 23},
                  G::kPages + 1 + i, true);
        for (uint32_t i = 0; i < 10; ++i) Slot(24 + i, {b.x + 62 + static_cast<float>(i) * 34, b.y + 11, 32, 32});
        Mark(22, {b.x + 406, b.y + 9, 16, 16});
        Mark(23, {b.x + 406, b.y + 29, 16, 16});
        Control(7, {b.x + 426, b.y + 15, 40, 24}, G::kClose);
        End();
    }
    // The target's name, health and lines, at the top between the status panel and the mini map.
    void TargetFrame() {
        const Box b{m_width / 2 - 130, 8, 260, 112};
        Open(880, b, G::kTarget, 0, 881);
        Text(884, {b.x + 8, b.y + 30, 244, 20});
        Gauge(885, {b.x + 8, b.y + 54, 244, 12}, kTargetHealth);
        Text(889, {b.x + 8, b.y + 70, 120, 18});
        Text(890, {b.x + 132, b.y + 70, 120, 18});
        const uint32_t marks[] = {882, 886, 887, 888};
        for (int32_t i = 0; i < 4; ++i) Mark(marks[i], {b.x + 8 + static_cast<float>(i) * 20, b.y + 92, 16, 16});
        Control(883, {b.x + 192, b.y + 88, 60, 20}, G::kClose);
        End();
    }
    // The bag where every screen stands (ScreensTop): its group tabs and buttons, the worn slots, the shown
    // group's slots in two rows, then the slot for what the pointer holds, the gold and the weight.
    void Bag() {
        const Box b{ScreensLeft(), m_screensTop, kWindowWidth, kBagHeight};
        Open(kBagWindow, b, G::kInventory, 0, kBagTitleBar);
        for (uint32_t i = 0; i < 3; ++i)
            Check(kBagGroupTabs[i], {b.x + 8 + static_cast<float>(i) * 32, b.y + 30, 30, 22}, G::kPages + 1 + i, true);
        Control(kBagPocket, {b.x + 112, b.y + 29, 100, 24}, G::kPocket);
        Control(kBagAuction, {b.x + 220, b.y + 29, 108, 24}, G::kAuction);
        // The worn slots, each over a thin strip the UI commands light with it.
        for (uint32_t i = 0; i < 9; ++i) {
            const float x = b.x + 8 + static_cast<float>(i) * 36;
            Slot(kWornSlots[i][0], {x, b.y + 58, 32, 32});
            if (kWornSlots[i][1]) Mark(kWornSlots[i][1], {x, b.y + 91, 32, 3});
        }
        for (uint32_t i = 0; i < kBagSlots; ++i)
            Slot(kFirstBagSlot + i, {b.x + 8 + static_cast<float>(i % 8) * 36, b.y + 98 + static_cast<float>(i / 8) * 36, 32, 32});
        const float bottom = b.y + 172;
        Slot(kDropSlot, {b.x + 8, bottom, 32, 32}, false);
        // The gold's label is where the pointer asks for the gold's details.
        Label({b.x + 44, bottom, 42, 22}, G::kGold);
        Mark(kGoldImage, {b.x + 44, bottom, 42, 22});
        Value(kGoldText, {b.x + 88, bottom, 64, 22}, G::kGold);
        Label({b.x + 156, bottom, 54, 22}, L::kWeight);
        Value(kWeightText, {b.x + 212, bottom, 60, 22}, L::kWeight);
        Gauge(kWeightGauge, {b.x + 212, bottom + 26, 60, 8}, kExperience);
        Control(kBagClose, {b.x + 276, bottom + 10, 52, 24}, G::kClose);
        End();
    }
    // The information window in the left column under the status panel and the effect strip, as wide as the
    // message and chat windows under it: the message of the day it shows at the world entry stands clear of
    // what opens in the middle then (a loot, the tips). Its box scrolls back to its first line after what the
    // client writes last (the letters' count under the message of the day): only a box with a scroll bar
    // scrolls so.
    void InformationWindow() {
        constexpr uint32_t kScrollBarRight = 2;
        const Box b{8, kInformationTop, 300, InformationHeight()};
        Open(kInformationWindow, b, G::kInformation, 0, kInformationBar);
        List(kInformationBox, {b.x + 8, b.y + 30, 284, b.h - 68}, kScrollBarRight);
        m_placed.insert(kInformationBox);
        Control(kInformationClose, {b.x + 232, b.y + b.h - 32, 60, 24}, G::kClose);
        End();
    }
    // The character window in the screens' column: each value beside the name of what it is, two to a row, an
    // attribute's raise button after it; the damage and the resistance of each kind in a table under them, and
    // last the values that have no name of their own.
    void CharacterWindow() {
        constexpr float kLabel = 68, kHalf = 162, kColumn = 123;
        const float kRow = CharacterRow();
        const Box b{ScreensLeft(), m_screensTop, kWindowWidth, CharacterHeight()};
        Open(kCharacterWindow, b, G::kCharacter, 0, kCharacterBar);
        const float x = b.x + 8;
        float y = b.y + 30;
        const auto labelled = [&](float at, uint32_t label, uint32_t box, float width) {
            Label({at, y, kLabel, 22}, label);
            Value(box, {at + kLabel + 2, y, width, 22}, label);
        };
        labelled(x, L::kName, 254, kWindowWidth - 16 - kLabel - 2);
        y += kRow;
        struct Pair {
            uint32_t label, box, raise;
        };
        // The raise buttons in the order their handler raises the attributes: strength, agility, perception,
        // mind, constitution.
        const Pair pairs[6][2] = {{{L::kLevel, 257, 0}, {L::kExperience, 258, 0}},
                                  {{L::kHealth, 255, 0}, {L::kChi, 256, 0}},
                                  {{L::kStrength, 259, 281}, {L::kAgility, 260, 282}},
                                  {{L::kConstitution, 261, 285}, {L::kPerception, 262, 283}},
                                  {{L::kMind, 263, 284}, {L::kPoints, 264, 0}},
                                  {{L::kAttack, 265, 0}, {L::kDefence, 266, 0}}};
        for (const auto& row : pairs) {
            for (int32_t half = 0; half < 2; ++half) {
                const Pair& p = row[half];
                const float at = x + static_cast<float>(half) * kHalf;
                labelled(at, p.label, p.box, 60);
                if (p.raise) Control(p.raise, {at + kLabel + 66, y - 1, 24, 24}, G::kRaise);
            }
            y += kRow;
        }
        // Damage and resistance by kind: physical, fire, cold, lightning, poison.
        Label({x + kLabel + 2, y, kColumn, 20}, L::kDamage);
        Label({x + kLabel + 6 + kColumn, y, kColumn, 20}, L::kResistance);
        y += 22;
        const uint32_t kinds[5] = {L::kPhysical, L::kFire, L::kCold, L::kLightning, L::kPoison};
        for (uint32_t k = 0; k < 5; ++k) {
            labelled(x, kinds[k], 267 + 2 * k, kColumn);
            Value(268 + 2 * k, {x + kLabel + 6 + kColumn, y, kColumn, 22}, kinds[k]);
            y += kRow;
        }
        Label({x, y, kLabel, 22}, L::kOther);
        for (uint32_t i = 0; i < 4; ++i) Value(277 + i, {x + kLabel + 2 + static_cast<float>(i) * 63, y, 61, 22}, L::kOther);
        y += kRow + 4;
        Control(kCharacterClose, {b.x + kWindowWidth - 68, y, 60, 24}, G::kClose);
        End();
    }
    // The world map window where the windows laid out by their parts stand: its title bar, the map area and under
    // it the own position, the point under the pointer and the area's name, each beside its label, and the close
    // button. The client's world map view stretches the whole map picture, which is square, over the area, so the
    // area is a square as wide as the window allows. The view's picture takes the area's place in the GUI's
    // drawing, so the area draws nothing of its own; it takes the pointer, which the map answers.
    void WorldMapWindow() {
        constexpr float kLabel = 110;
        const std::vector<LabelledValue>& values = LabelledValues().at(kWorldMapWindow);
        const float below = 4 + static_cast<float>(values.size()) * kValueRow + 24 + 8;
        // Where the other windows a key or a menu opens stand; on the small screen the map is as large as the
        // room between the target window and the HUD's bar leaves.
        const Place p = PlaceOf(kWorldMapWindow);
        const float side = Small() ? std::min(p.width - 16, HudTop() - 4 - kBesideTop - 30 - below) : p.width - 16;
        const float height = 30 + side + below;
        const Box b{p.x, std::min(p.y, m_height - 8 - height), p.width, height};
        Open(kWorldMapWindow, b, G::kWorldMap, 0, kWorldMapBar);
        Mark(kWorldMapArea, {b.x + (b.w - side) / 2, b.y + 30, side, side});
        float y = b.y + 34 + side;
        for (const LabelledValue& v : values) {
            Label({b.x + 8, y, kLabel, 22}, v.label);
            Value(v.box, {b.x + 10 + kLabel, y, b.w - 18 - kLabel, 22}, v.label);
            y += kValueRow;
        }
        Control(kWorldMapClose, {b.x + b.w - 68, y, 60, 24}, G::kClose);
        End();
    }
    // The client shows as many rows as the menu has entries and ends the menu at the last: each row is a band
    // of the menu's full width that draws its own edges and the line under it, and holds its entry, so that
    // nothing of the menu lies below its last shown row.
    void PopupMenu() {
        const Box b{(m_width - kPopupWidth) / 2, 128, kPopupWidth,
                    kPopupTitleHeight + static_cast<float>(kPopupRows) * kPopupRowHeight};
        PrjObject body = Object(b, kPopupMenu);
        body.shown = body.enabled = 0;
        m_writer.Image(body, m_canvas.UvStretched(Solid(C::kBody)));
        m_writer.Push();
        m_placed.insert(kPopupMenu);
        Frame({b.x, b.y, b.w, kPopupTitleHeight}, G::kMenuTitle, 0);
        const int32_t w = static_cast<int32_t>(b.w), h = static_cast<int32_t>(kPopupRowHeight);
        const ThemeCell band = Cell("menurow", w, h, [&](const ThemeCell& c) {
            m_canvas.Fill(c, C::kBody);
            m_canvas.Fill({c.x, c.y, 2, c.height}, C::kBorderLight);
            m_canvas.Fill({c.x + c.width - 2, c.y, 2, c.height}, C::kBorderDark);
            m_canvas.Fill({c.x, c.y + c.height - 2, c.width, 2}, C::kBorderDark);
        });
        for (uint32_t k = 1; k <= kPopupRows; ++k) {
            const float top = b.y + kPopupTitleHeight + static_cast<float>(k - 1) * kPopupRowHeight;
            Image({b.x, top, b.w, kPopupRowHeight}, kPopupMenu - 1 + 2 * k, band);
            m_placed.insert(kPopupMenu - 1 + 2 * k);
            Text(kPopupMenu + 2 * k, {b.x + 2, top, b.w - 4, kPopupRowHeight - 2});
        }
        End();
    }
    void RestoreButton() {
        const Box b{8, 8, 80, 32};
        Open(kRestoreWindow, b, 0, 0);
        Control(65, {b.x + 4, b.y + 4, 72, 24}, G::kRestore);
        End();
    }

    // The character window's rows: the small screen's are closer, so the window fits its column there.
    float CharacterRow() const { return Small() ? 22 : 24; }
    float CharacterHeight() const { return 84 + 13 * CharacterRow(); }

    // The screens' column. On the large screen it stands at the right, under the map and the connection window
    // and ending above the HUD's bar, and what opens beside a screen stands left of it, so the two never meet,
    // whichever screen closed last and left its place to the others. The small screen has no room for a
    // column of screens beside the left column and the windows beside the screens: there the screens stand
    // over the left column's information, message and chat windows, under the effect strip and clear of the
    // chat line; opening a screen brings it to the front.
    float ScreensLeft() const { return Small() ? 8 : m_width - kWindowWidth - 8; }
    float ScreensTop() {
        float tallest = std::max(kBagHeight, CharacterHeight());
        for (const GameUIWindow& w : m_windows)
            if (std::find(std::begin(kScreens), std::end(kScreens), w.id) != std::end(kScreens) &&
                std::find(std::begin(kHandLaid), std::end(kHandLaid), w.id) == std::end(kHandLaid))
                tallest = std::max(tallest, LayOut(w, kWindowWidth).height);
        if (!Small()) return std::min(UnderConnection(), m_height - 96 - tallest);
        m_fits = m_fits && kInformationTop + tallest <= HudTop() - 4;
        return kInformationTop;
    }
    // The top of the HUD's bar and the action bar.
    float HudTop() const { return m_height - 92; }

    // A window laid out by its parts: its table, its values each beside its label, then its boxes and lists one
    // to a row and the other parts flowing in rows; the boxes are inside the window. A table shows its rows in
    // `groups` side by side, each under the heads of its columns.
    struct GenericLayout {
        uint32_t bar = 0;
        std::vector<GameUIChild> parts;
        std::vector<Box> boxes;
        const WindowTable* table = nullptr;
        std::vector<TableColumn> columns;   // the table's, fitted to the window
        int32_t groups = 1;
        std::vector<LabelledValue> values;
        float width = kWindowWidth, valuesTop = 0, height = 0;
    };
    static GenericLayout LayOut(const GameUIWindow& w, float width, int32_t groups = 1) {
        GenericLayout l;
        l.width = width;
        l.groups = groups;
        for (const GameUIChild& c : w.controls)
            if (c.part == P::Image) {
                l.bar = c.id;
                break;
            }
        for (const GameUIChild& c : w.children)
            if (!Claimed(w.id, c.id)) l.parts.push_back(c);
        for (const GameUIChild& c : w.controls)
            if (c.id != l.bar && !Claimed(w.id, c.id)) l.parts.push_back(c);
        if (const auto lines = WrittenLines().find(w.id); lines != WrittenLines().end())
            for (uint32_t id : lines->second) l.parts.push_back({id, P::Text});
        const float inner = width - 16;
        if (const auto table = Tables().find(w.id); table != Tables().end()) {
            l.table = &table->second;
            l.columns = FitColumns(*l.table, (inner - 4 * static_cast<float>(groups - 1)) / static_cast<float>(groups));
        }
        if (const auto values = LabelledValues().find(w.id); values != LabelledValues().end()) l.values = values->second;
        l.valuesTop = 30 + (l.table ? TableHeight(*l.table, groups) : 0);
        float x = 8, y = l.valuesTop + static_cast<float>(l.values.size()) * kValueRow, row = 0;
        for (const GameUIChild& c : l.parts) {
            const bool wide = c.part == P::List || c.part == P::Entry || c.part == P::Password ||
                              (c.part == P::Text && c.limit != kGameValueChars);
            const Box size = c.part == P::Text && !wide ? Box{0, 0, 100, 22} : Size(c.part);
            if (wide || x + size.w > 8 + inner) {
                x = 8;
                y += row + 4;
                row = 0;
            }
            l.boxes.push_back({x, y, wide ? inner : size.w, size.h});
            x += (wide ? inner : size.w) + 4;
            row = std::max(row, size.h);
        }
        l.height = y + row + 10;
        return l;
    }

    // Where a window laid out by its parts stands, how wide it is and in how many groups its table's rows go.
    struct Place {
        float x, y, width;
        int32_t groups = 1;
    };
    static bool Among(uint32_t id, std::initializer_list<uint32_t> ids) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    float HeightOf(uint32_t id, float width, int32_t groups = 1) const {
        for (const GameUIWindow& w : m_windows)
            if (w.id == id) return LayOut(w, width, groups).height;
        return 0;
    }
    // The screens in their column. What opens beside a screen (the trade and the wager, the loot and the
    // container, the merchants and the clan upgrades, the side pockets) stands apart from it and from the HUD.
    // Windows that share a saved place open where the last of them closed, so they share their place here too;
    // those that may be open together stand apart: the loot and the container close each other, the trade
    // closes the side pockets, and the merchants close when the player turns to another target, which a loot or
    // a trade comes after. Every other window stands where the HUD leaves room, a little left of the middle.
    Place PlaceOf(uint32_t id) const {
        if (std::find(std::begin(kScreens), std::end(kScreens), id) != std::end(kScreens))
            return {ScreensLeft(), m_screensTop, kWindowWidth};
        constexpr uint32_t kLoot = 163, kContainer = 107, kTrade = 136, kPockets = 176;
        const bool merchant = Among(id, {339, 994, 1074});
        if (!Small()) {
            // The column left of the screens': the loot or the container at its top, the trade under them, the side
            // pockets under the trade; the merchants from its top, beside the bag and the pockets.
            const float column = ScreensLeft() - 8 - kWindowWidth;
            const float underContainers =
                kBesideTop + std::max(HeightOf(kLoot, kWindowWidth), HeightOf(kContainer, kWindowWidth)) + 8;
            if (merchant || Among(id, {kLoot, kContainer})) return {column, kBesideTop, kWindowWidth};
            if (id == kTrade) return {column, underContainers, kWindowWidth};
            if (id == kPockets) return {column, underContainers + HeightOf(kTrade, kWindowWidth) + 8, kWindowWidth};
            return {(m_width - kWindowWidth) / 2 - 8, kBesideTop, kWindowWidth};
        }
        // The small screen, right of the screens' column. Between the target window and the HUD's bar, left of the
        // mini map, narrower windows: the loot or the container at the top, the trade under the loot, and every
        // other window from the top. Under the mini map the side pockets, narrower still. The merchants as wide as
        // the room under the connection window, their rows in two groups, down to the HUD's bar; so is a window
        // too tall for the middle.
        const float right = ScreensLeft() + kWindowWidth + 8, mapLeft = m_width - 188;
        const float middle = mapLeft - 8 - right, wide = m_width - 8 - right, bottom = HudTop() - 4;
        if (Among(id, {kLoot, kContainer})) return {right, kBesideTop, middle};
        if (id == kTrade) return {right, kBesideTop + HeightOf(kLoot, middle) + 8, middle};
        if (id == kPockets) return {mapLeft, UnderConnection(), 180};
        if (merchant) {
            const float tallest = std::max({HeightOf(339, wide, 2), HeightOf(994, wide, 2), HeightOf(1074, wide, 2)});
            return {right, bottom - tallest, wide, 2};
        }
        if (HeightOf(id, middle) <= bottom - kBesideTop) return {right, kBesideTop, middle};
        return {right, bottom - HeightOf(id, wide, 2), wide, 2};
    }
    void Generic(const GameUIWindow& w) {
        const Place p = PlaceOf(w.id);
        const GenericLayout l = LayOut(w, p.width, p.groups);
        Box b{p.x, std::min(p.y, m_height - 8 - l.height), p.width, l.height};
        // On the small screen nothing laid out here reaches down to the HUD's bar or up to the connection window
        // beside the mini map.
        if (Small() && b.x + b.w > m_width - 188)
            m_fits = m_fits && b.y >= UnderConnection() - 8 && b.y + b.h <= HudTop() - 4;
        // A window without a title of its own would read as a placeholder: the theme does not fit then.
        const auto title = Titles().find(w.id);
        m_fits = m_fits && title != Titles().end();
        Open(w.id, b, title == Titles().end() ? 0 : title->second, 0, l.bar);
        if (l.table) Table(l, b.x + 8, b.y + 30);
        constexpr float kLabel = 110;
        for (size_t i = 0; i < l.values.size(); ++i) {
            const float top = b.y + l.valuesTop + static_cast<float>(i) * kValueRow;
            Label({b.x + 8, top, kLabel, 22}, l.values[i].label);
            Value(l.values[i].box, {b.x + 10 + kLabel, top, p.width - 18 - kLabel, 22}, l.values[i].label);
        }
        for (size_t i = 0; i < l.parts.size(); ++i) {
            const GameUIChild& c = l.parts[i];
            const Box at{b.x + l.boxes[i].x, b.y + l.boxes[i].y, l.boxes[i].w, l.boxes[i].h};
            switch (c.part) {
            case P::Image: Mark(c.id, at); break;
            case P::CheckBox: Check(c.id, at, Caption(c.id), IsTab(c.id)); break;
            case P::Button: Control(c.id, at, Caption(c.id)); break;
            case P::Slot: Slot(c.id, at); break;
            case P::Gauge: Gauge(c.id, at, kHealth); break;
            case P::Slider: Slider(c.id, at); break;
            case P::List:
                List(c.id, at);
                m_placed.insert(c.id);
                break;
            case P::Entry:
            case P::Password:
                Entry(c.id, at, c.limit, c.part == P::Password ? 1 : 0);
                m_placed.insert(c.id);
                break;
            case P::Text:
                // A value box the theme knows no label for.
                if (c.limit == kGameValueChars)
                    Value(c.id, at, 0);
                else
                    Text(c.id, at, c.limit);
                break;
            }
        }
        End();
    }
    // A table: the header row when a column has one, then the rows, icons and slots setting their height.
    static float TableHeight(const WindowTable& t, int32_t groups) {
        const auto rows = (t.rows.size() + static_cast<size_t>(groups) - 1) / static_cast<size_t>(groups);
        return HeaderHeight(t) + static_cast<float>(rows) * RowHeight(t);
    }
    static float HeaderHeight(const WindowTable& t) {
        return std::any_of(t.columns.begin(), t.columns.end(), [](const TableColumn& c) { return c.header != 0; }) ? 22 : 0;
    }
    static float RowHeight(const WindowTable& t) {
        return std::any_of(t.columns.begin(), t.columns.end(),
                           [](const TableColumn& c) { return c.kind == CellKind::Icon || c.kind == CellKind::Slot; })
                   ? 36
                   : 24;
    }
    // The columns in that width: the widest column of values or lines takes what is over or short.
    static std::vector<TableColumn> FitColumns(const WindowTable& t, float width) {
        std::vector<TableColumn> columns = t.columns;
        float natural = -4;
        TableColumn* widest = nullptr;
        for (TableColumn& c : columns) {
            natural += c.width + 4;
            if ((c.kind == CellKind::Value || c.kind == CellKind::Line) && (!widest || c.width > widest->width)) widest = &c;
        }
        if (widest) widest->width += width - natural;
        return columns;
    }
    void Table(const GenericLayout& l, float left, float top) {
        const WindowTable& t = *l.table;
        const float groupWidth = (l.width - 16 - 4 * static_cast<float>(l.groups - 1)) / static_cast<float>(l.groups);
        const size_t perGroup = (t.rows.size() + static_cast<size_t>(l.groups) - 1) / static_cast<size_t>(l.groups);
        // A column narrower than a short value shows no value a player could read: the theme does not fit then.
        for (const TableColumn& c : l.columns)
            m_fits = m_fits && (c.width >= 60 || (c.kind != CellKind::Value && c.kind != CellKind::Line));
        for (int32_t g = 0; g < l.groups; ++g) {
            float x = left + static_cast<float>(g) * (groupWidth + 4);
            for (const TableColumn& c : l.columns) {
                if (c.header) Label({x, top, c.width, 20}, c.header);
                x += c.width + 4;
            }
        }
        const float rowHeight = RowHeight(t);
        for (size_t r = 0; r < t.rows.size(); ++r) {
            const auto& row = t.rows[r];
            float x = left + static_cast<float>(r / perGroup) * (groupWidth + 4);
            const float y = top + HeaderHeight(t) + static_cast<float>(r % perGroup) * rowHeight;
            for (size_t i = 0; i < row.size() && i < l.columns.size(); ++i) {
                const TableColumn& c = l.columns[i];
                // Each cell's object in the middle of the row's height.
                const auto middle = [&](float h) { return Box{x, y + (rowHeight - 2 - h) / 2, c.width, h}; };
                switch (c.kind) {
                case CellKind::Icon: Slot(row[i], {x, y, 32, 32}, false); break;
                case CellKind::Slot: Slot(row[i], {x, y, 32, 32}); break;
                case CellKind::Value: Value(row[i], middle(22), c.header); break;
                case CellKind::Line: Text(row[i], middle(22), kGameValueChars); break;
                case CellKind::Control: Control(row[i], middle(24), Caption(row[i])); break;
                case CellKind::Gauge: Gauge(row[i], middle(12), c.colour); break;
                case CellKind::Mark: Mark(row[i], middle(16)); break;
                }
                x += c.width + 4;
            }
        }
    }
    static Box Size(P part) {
        switch (part) {
        case P::Image: return {0, 0, 16, 16};
        case P::CheckBox: return {0, 0, 100, 22};
        case P::Button: return {0, 0, 100, 24};
        case P::Slot: return {0, 0, 34, 34};
        case P::Gauge: return {0, 0, 158, 12};
        case P::Slider: return {0, 0, 158, 14};
        case P::List: return {0, 0, 320, 56};
        default: return {0, 0, 320, 22};
        }
    }

    // What the handlers name that no window holds: the tooltips' objects, the gauges and sliders a world
    // entry resets, the web panels' scroll bars; kept in a hidden holder right of the screen, since the
    // restore after Hide shows every object and the reset does not hide the holder again.
    void Leftovers() {
        std::vector<uint32_t> images;
        for (const GameUIChild& c : GameUIHud())
            if (!m_placed.count(c.id)) images.push_back(c.id);
        for (const GameUITooltip& row : GameUITooltips())
            for (uint32_t id : row.objects)
                if (!m_placed.count(id) && std::find(images.begin(), images.end(), id) == images.end()) images.push_back(id);
        const float left = m_width + 8;
        Window(NextDecoration(), {left, 128, 300, 200}, 0, 0, 0);
        float x = left + 4, y = 132;
        const auto next = [&](float w) {
            if (x + w > left + 292) {
                x = left + 4;
                y += 16;
            }
            const float at = x;
            x += w + 2;
            return at;
        };
        for (uint32_t id : images) Mark(id, {next(14), y, 14, 14});
        for (uint32_t id : kGameUIResetGauges)
            if (!m_placed.count(id)) Gauge(id, {next(40), y, 40, 8}, kHealth);
        for (uint32_t id : kGameUIResetSliders)
            if (!m_placed.count(id)) Slider(id, {next(40), y, 40, 12});
        for (uint32_t id : {1033u, 1034u, 1035u}) {
            PrjObject o = Object({next(12), y, 12, 60}, id);
            o.textureKind = -1;
            o.colour = C::kButtonBottom;
            m_writer.StyledOnly(4, o);
        }
        for (uint32_t id : kGameUIEntryBoxes)
            if (!m_placed.count(id)) {
                Entry(id, {left + 4, y + 70, 200, 22}, 64);
                y += 24;
            }
        End();
    }

    static constexpr float kBagHeight = 226;
    static constexpr float kValueRow = 26;   // a value beside its label, one to a row
    static constexpr float kBesideTop = 128;   // under the target window

    std::set<uint32_t> m_placed;
    SpaceShelf m_counts{SpaceBand{kGUITooltipSpace, 0, kCountRows, kTooltipColumns}};
    float m_screensTop = 0;
    const std::vector<GameUIWindow>& m_windows;
};

} // namespace

bool SampleGameProjectFits(const std::vector<GameUIWindow>& windows, int32_t screenWidth) {
    return GameThemeBuilder(screenWidth, kSampleEnglish, false, windows).Fits();
}

std::vector<uint8_t> SampleGameProject(int32_t screenWidth) {
    return GameThemeBuilder(screenWidth, kSampleEnglish, false, GameUIWindows()).Project();
}

std::vector<ThemeCaption> SampleGameCaptions(int32_t screenWidth) {
    return GameThemeBuilder(screenWidth, kSampleEnglish, false, GameUIWindows()).Captions();
}

std::vector<uint8_t> SampleGamePage(uint32_t language) {
    return GameThemeBuilder(800, language, true, GameUIWindows()).Page().DdsPage();
}

bool WriteSampleGameTheme(const std::string& folder) {
    for (int32_t width : {800, 1024})
        if (!SampleGameProjectFits(GameUIWindows(), width)) return false;
    const auto write = [&folder](const std::string& name, const std::string& text) {
        return plat::WriteFileReplacing((folder + "/" + name).c_str(), text.data(), text.size());
    };
    const auto bytes = [&folder](const std::string& name, const std::vector<uint8_t>& data) {
        return plat::WriteFileReplacing((folder + "/" + name).c_str(), data);
    };
    return bytes("uigame800.prj", SampleGameProject(800)) && bytes("uigame1024.prj", SampleGameProject(1024)) &&
           bytes("uigame_en.dds", SampleGamePage(kSampleEnglish)) && bytes("uigame_sc.dds", SampleGamePage(kSampleChinese)) &&
           write("uigametex_EN800.dat", TextureListText({"uigame_en.dds"})) &&
           write("uigametex_EN1024.dat", TextureListText({"uigame_en.dds"})) &&
           write("uigametex_SC800.dat", TextureListText({"uigame_sc.dds"})) &&
           write("uigametex_SC1024.dat", TextureListText({"uigame_sc.dds"}));
}

} // namespace datagen
