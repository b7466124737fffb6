#pragma once
#include "client/app/MVL_Game.h"
#include "client/frontend/UIEvent.h"
#include "gui/GUIEventHandler.h"
#include "gui/GUIObject.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Every control the client's UI handlers act on in the sample set's game and menu projects, by the window or
// screen that holds it and how the client shows that window: its own show operation, or the click that shows
// it; and a walk that clicks each one where a player finds it, through the main window.
struct ControlGroup {
    const char* what;
    void (*show)(CMVL_UIEvent& ui);     // as the client shows the window
    std::vector<uint32_t> ids;
    uint32_t through = 0;               // else the control whose click shows it
    int32_t creationPage = -1;          // else the character screen's page the client turns to
};

// An id a handler acts on that no walk clicks, and why.
struct LeftOutControl {
    uint32_t id;
    const char* why;
};

namespace control_walk {

inline std::vector<uint32_t> Range(uint32_t first, uint32_t last, uint32_t step = 1) {
    std::vector<uint32_t> ids;
    for (uint32_t id = first; id <= last; id += step) ids.push_back(id);
    return ids;
}

inline std::vector<uint32_t> Join(std::initializer_list<std::vector<uint32_t>> parts) {
    std::vector<uint32_t> ids;
    for (const auto& p : parts) ids.insert(ids.end(), p.begin(), p.end());
    return ids;
}

inline void NoShow(CMVL_UIEvent&) {}

// The chat window in that layout, as the layout button switches it.
template <int32_t Layout>
void ShowChatLayout(CMVL_UIEvent& ui) {
    ui.ShowChatWindow(0, 0, 0);
    ui.SetChatLayout(Layout, 0);
    ui.ShowChatWindow(1, 0, 1);
}

} // namespace control_walk

// The game project after a world entry: the HUD's handler is always asked, the open windows' handlers while
// their windows are open, the page handlers in their page's state.
inline const std::vector<ControlGroup>& GameControlGroups() {
    using U = CMVL_UIEvent;
    using namespace control_walk;
    static const std::vector<ControlGroup> groups = {
        {"HUD at the world's start", NoShow, {44, 48, 49, 50, 51, 52, 53, 54, 56, 57, 946}},
        {"restore button, shown by the HUD's hide", [](U& ui) { ui.ToggleInterface(1); }, {65}},
        {"message window", [](U& ui) { ui.ShowMessageWindow(1, 0, 1); }, {67, 69}},
        {"chat layout 0", ShowChatLayout<0>, {75, 77, 80, 78, 74, 72, 73, 79, 81, 82}},
        {"chat layout 1", ShowChatLayout<1>, {1050, 1040, 1052, 1049, 1041, 1043, 1042, 1044, 1045, 1046}},
        {"chat layout 2", ShowChatLayout<2>, {1069, 1059, 1071, 1068, 1060, 1062, 1061, 1063, 1064, 1065}},
        {"information window", [](U& ui) { ui.ShowInfoWindow(1, 0, 1); }, {666, 668, 670}},
        {"hotbar", [](U& ui) { ui.ShowHotbar(1, 0, 0); }, Join({{7, 8, 9, 10, 11, 22, 23}, Range(24, 33)})},
        {"mini map", [](U& ui) { ui.ShowMiniMapWindow(1); }, {36, 37, 38, 39, 40, 41}},
        {"connection indicator, its good light lit", [](U& ui) { ui.ShowPingIndicator(1, 1); }, {0, 1, 2, 3}},
        {"graphics options", [](U& ui) { ui.ShowOptionsWindow(1, 0, 0); },
         {190, 193, 195, 194, 196, 210, 198, 202, 203, 204, 205, 206, 207, 208, 209, 201}},
        {"sound options", [](U& ui) { ui.ShowOptionsWindow(1, 1, 0); },
         {234, 237, 238, 239, 240, 248, 243, 244, 246, 247, 241}},
        {"interface options", [](U& ui) { ui.ShowOptionsWindow(1, 2, 0); },
         {212, 215, 217, 218, 219, 227, 222, 223, 224, 225, 226, 230, 231, 232, 216}},
        {"chat options", [](U& ui) { ui.ShowOptionsWindow(1, 3, 0); },
         {1118, 1124, 1120, 1121, 1122, 1123, 1128, 1129, 1132, 1133, 1136, 1137, 1140, 1141, 1144, 1145, 1125}},
        {"container", [](U& ui) { ui.ShowStashWindow(1, 0, 0); },
         Join({{108, 110}, Range(113, 128), {130, 131, 132, 133, 134, 135}})},
        {"loot", [](U& ui) { ui.ShowLootWindow(1, 0); }, Join({{164, 167}, Range(169, 174), {175}})},
        {"question box with an item offered",
         [](U& ui) {
             ui.ShowQuestion(1, 0, 0, nullptr);
             ui.ShowEnabled(1187, 1);
         },
         {1180, 1181, 1183, 1184, 1185, 1186, 1187}},
        {"amount dialog", [](U& ui) { ui.ShowAmountDialog(1); }, {100, 101, 102, 103, 104, 106}},
        {"merchant", [](U& ui) { ui.ShowMerchantWindow(1, 0); },
         {366, 340, 361, 362, 363, 364, 379, 380, 342, 343, 346, 347, 350, 351, 354, 355, 358, 359, 370, 371, 374, 375}},
        {"side pockets", [](U& ui) { ui.ShowSidePocketWindow(1, 0, 0); }, Join({{177, 179}, Range(181, 186), {187}})},
        {"trade", [](U& ui) { ui.ShowTradeWindow(1, 0, 0); },
         Join({{137, 140}, Range(142, 147), {151, 154, 155}, Range(157, 162)})},
        {"popup menu of the HUD's Menu button, its ten entries", NoShow, Range(673, 691, 2), 44},
        {"brothers", [](U& ui) { ui.ShowBrotherWindow(1, 0); }, {633, 635, 637, 638, 639, 640}},
        {"friends", [](U& ui) { ui.ShowFriendWindow(1, 0); }, {655, 657, 659, 660, 661, 662}},
        {"clan", [](U& ui) { ui.ShowClanWindow(1, 0); }, {644, 646, 648, 649, 653, 650}},
        {"auction", [](U& ui) { ui.ShowAuctionWindow(1, 0); },
         Join({{697, 698, 717, 718, 719, 730, 731, 734}, Range(702, 704), Range(706, 708), Range(710, 712),
               Range(714, 716), Range(721, 723), Range(725, 727)})},
        {"who", [](U& ui) { ui.ShowWhoWindow(1, 0); }, {753, 748, 750, 754, 755, 756}},
        {"ignore", [](U& ui) { ui.ShowIgnoreWindow(1, 0); }, {742, 737, 739, 743, 744, 745}},
        {"clan bans", [](U& ui) { ui.ShowClanBanWindow(1, 0); }, {764, 763, 760, 765, 766, 767}},
        {"quantity dialog", [](U& ui) { ui.ShowQuantityDialog(1); }, {769, 770, 772, 773, 774}},
        {"filter", [](U& ui) { ui.ShowFilterWindow(1, 0, 0, 0, 0); },
         Join({{776}, Range(779, 780), Range(782, 783), Range(785, 786), Range(788, 789), Range(791, 792),
               Range(794, 795), Range(797, 798), {801, 802, 803, 804}})},
        {"bug report", [](U& ui) { ui.ShowBugReportWindow(1, 0); }, {819, 821, 824, 825, 826, 827}},
        {"target", [](U& ui) { ui.ShowTargetWindow(1, 0); }, {881, 883, 884}},
        {"tell target tab", [](U& ui) { ui.ShowTellTargetTab(1, 0); }, {877, 878, 879}},
        {"guard range", [](U& ui) { ui.ShowGuardRangeWindow(1, 0); }, {1153, 1154, 1155}},
        {"world map", [](U& ui) { ui.ShowMapWindow(1); }, {892, 901, 902}},
        {"guild name dialog", [](U& ui) { ui.ShowGuildCreateDialog(1); }, {912, 913, 914}},
        {"clan information", [](U& ui) { ui.ShowClanInfoWindow(1, 0); }, {932, 929, 931, 933}},
        {"guild list", [](U& ui) { ui.ShowGuildListWindow(1, 0); }, {919, 918, 921, 924, 925, 926}},
        {"guild members", [](U& ui) { ui.ShowGuildMemberWindow(1, 0); }, {941, 936, 938, 942, 943, 944}},
        {"chain power", [](U& ui) { ui.ShowChainPowerWindow(1, 0); },
         Join({{949, 952, 953, 954, 957, 970, 983}, Range(959, 967, 2), Range(972, 980, 2), Range(985, 993, 2)})},
        {"second merchant", [](U& ui) { ui.ShowShopWindow(1, 0); },
         Join({{996, 1029, 1030, 1031, 1032}, Range(1000, 1001), Range(1004, 1005), Range(1008, 1009),
               Range(1012, 1013), Range(1016, 1017), Range(1020, 1021), Range(1024, 1025)})},
        {"clan upgrade", [](U& ui) { ui.ShowClanUpgradeWindow(1, 1, 0); },
         Join({{1076, 1109, 1110, 1111, 1112}, Range(1078, 1079), Range(1082, 1083), Range(1086, 1087),
               Range(1090, 1091), Range(1094, 1095), Range(1098, 1099), Range(1102, 1103)})},
        {"tips", [](U& ui) { ui.ShowTipWindow(1); }, {1163, 1167, 1179}},
        {"small party window with every row", [](U& ui) { ui.ShowPartyWindow(1, 0, -1); },
         Join({{1190, 1191, 1192}, Range(1197, 1229, 4)})},
        {"guild information", [](U& ui) { ui.ShowGuildInfoWindow(1, 0, 0); }, {1240, 1239, 1232, 1241, 1242, 1243}},
        {"tutorial prompt", [](U& ui) { ui.ShowTutorialPrompt(1); }, {1245, 1246, 1260, 1261, 1262}},
        {"notice box", [](U& ui) { ui.ShowNotice(1, 0, 0, 0); }, {1147, 1150, 1151}},
        {"character page", [](U& ui) { ui.OpenCharacterScreen(); }, {250, 252, 281, 282, 283, 284, 285}},
        {"inventory", [](U& ui) { ui.OpenInventoryScreen(0); },
         Join({{289, 290, 293, 295, 297, 299, 301, 303, 305, 307, 309}, Range(311, 326),
               {331, 333, 334, 335, 336, 337, 338}})},
        {"skill page", [](U& ui) { ui.OpenSkillScreen(); },
         {429, 456, 431, 436, 441, 446, 451, 462, 467, 432, 437, 442, 447, 452, 463, 468, 434, 439, 444, 449, 454,
          465, 470, 473, 474}},
        {"stance page", [](U& ui) { ui.OpenStanceScreen(); },
         {382, 384, 386, 387, 391, 392, 396, 397, 401, 402, 406, 407, 415, 416, 420, 421, 389, 394, 399, 404, 409,
          418, 423, 426, 427}},
        {"power page", [](U& ui) { ui.OpenPowerScreen(); },
         {476, 478, 480, 488, 493, 498, 503, 509, 514, 481, 485, 490, 495, 500, 510, 515, 483, 487, 492, 497, 502,
          512, 517, 520, 521}},
        {"party page", [](U& ui) { ui.OpenPartyScreen(); },
         {523, 525, 532, 559, 566, 593, 600, 611, 612, 615, 616, 617}},
        // The quest page the in-world code keeps chooses what the quest screen shows.
        {"quest page on the story quests",
         [](U& ui) {
             ui.SetQuestPage(0);
             ui.OpenQuestScreen();
         },
         {619, 621, 623, 625, 624, 631, 629, 630}},
        {"quest page on the journal",
         [](U& ui) {
             ui.SetQuestPage(1);
             ui.OpenQuestScreen();
         },
         {626}},
    };
    return groups;
}

// The menu project at its start and on each screen the front-end road opens; the boxes are modal.
inline const std::vector<ControlGroup>& MenuControlGroups() {
    using U = CMVL_UIEvent;
    using namespace control_walk;
    static const std::vector<ControlGroup> groups = {
        {"title", NoShow, {5, 6, 7}},
        {"login", [](U& ui) { ui.OpenLoginScreen(); }, {13, 15, 17, 18, 19}},
        {"world list", [](U& ui) { ui.OpenWorldListScreen(); }, Join({Range(30, 43), {46, 47}})},
        {"character list", NoShow, Join({{62}, Range(66, 78), {64, 65, 81, 82, 83, 84}}), 0, 0},
        {"attributes page", NoShow, {111, 90, 91, 92, 94, 95, 96, 98, 99, 100, 102, 103, 104, 106, 107, 108, 135}, 0, 3},
        {"background page", NoShow, Join({Range(118, 124), {125, 126, 127}}), 0, 7},
        {"name page", NoShow, {113, 114, 115, 116}, 0, 8},
        {"news", [](U& ui) { ui.OpenNoticeScreen(); }, {2}},
        {"line-up", [](U& ui) { ui.OpenLineupScreen(); }, {138, 139, 141, 142, 144}},
        {"looks", [](U& ui) { ui.OpenLooksScreen(); }, {178, 179, 181, 182, 184, 185, 188, 189, 190, 191, 192, 193}},
        {"message box", [](U& ui) { ui.ShowMessage(1, 0, 0, 0, 1); }, {152, 153}},
        {"wait box", [](U& ui) { ui.ShowWaitBox(1, 0, 0, nullptr, 1); }, {163}},
        {"question box", [](U& ui) { ui.ShowQuestion(1, 0, 0, nullptr); }, {145, 147, 148, 149}},
    };
    return groups;
}

// Stands between the loaded tree and the controller: every event goes on to the controller's OnEvent,
// and the presses and clicks are kept by object id.
class PassingRecorder : public CGUIEventHandler {
public:
    explicit PassingRecorder(CMVL_UIEvent& ui) : m_ui(ui) {}
    void OnEvent(uint32_t id, int32_t kind, void* data, CGUIObject* object) override {
        if (kind == CMVL_UIEvent::kEvLeftDown || kind == CMVL_UIEvent::kEvClick) events.push_back({id, kind});
        m_ui.OnEvent(id, kind, data, object);
    }
    bool Saw(uint32_t id, int32_t kind) const {
        for (const auto& e : events)
            if (e.first == id && e.second == kind) return true;
        return false;
    }
    std::vector<std::pair<uint32_t, int32_t>> events;

private:
    CMVL_UIEvent& m_ui;
};

inline bool ShownWithItsParents(const CGUIObject* o) {
    for (; o; o = o->GetParent())
        if (!o->IsShown()) return false;
    return true;
}

inline bool Contains(const GUIRect& r, int x, int y) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; }

// A rig of the application object with its real main window (GameWindowRig or one built on it), walking the
// groups' controls: each control's window shown as the client shows it, and a click at the control's middle
// going to the window as the video driver reports the pointer. What comes before each group and each control
// is the test's: a fresh load and reset, or whatever the player left.
template <class Rig>
class ControlWalk : public Rig {
protected:
    using Rig::Rig;

    // Walks the groups; the controls whose click did not reach the controller, with what stopped it. Before
    // each group `start` (a failure's text ends the walk), before each control `prepare`.
    std::vector<std::string> Walk(const std::vector<ControlGroup>& groups, size_t& walked,
                                  const std::function<std::string(const ControlGroup&)>& start,
                                  const std::function<void(const ControlGroup&)>& prepare) {
        std::vector<std::string> failures;
        for (const ControlGroup& g : groups) {
            if (const std::string failed = start(g); !failed.empty()) return {failed};
            for (uint32_t id : g.ids) {
                ++walked;
                prepare(g);
                g.show(this->Ui());
                if (g.creationPage >= 0) this->game->SetCreationPage(g.creationPage);
                if (g.through && !Reach(g.through).empty()) {
                    failures.push_back(std::string(g.what) + ": " + std::to_string(id) + " not shown: " +
                                       std::to_string(g.through) + " took no click");
                    continue;
                }
                const std::string why = Reach(id);
                if (!why.empty()) failures.push_back(std::string(g.what) + ": " + std::to_string(id) + " " + why);
            }
        }
        return failures;
    }

    // Clicks the object where a player finds it; empty when the controller saw the press and the click.
    std::string Reach(uint32_t id) {
        CGUIObject* object = this->Ui().FindObject(id);
        if (!object) return "is not in the project";
        if (!ShownWithItsParents(object)) return "is not shown";
        int x = 0, y = 0;
        if (!PlaceOf(*object, x, y)) return "is off the screen";
        const std::string stopped = WhatStops(*object, x, y);
        recorder.events.clear();
        this->ClickAt(x, y);
        if (recorder.Saw(id, CMVL_UIEvent::kEvLeftDown) && recorder.Saw(id, CMVL_UIEvent::kEvClick)) return "";
        return "at " + std::to_string(x) + "," + std::to_string(y) + ": " +
               (stopped.empty() ? "the press or the click did not come" : stopped);
    }

    // The middle of the object; for a window whose middle holds one of its parts, the first place of its
    // own that the pointer finds, as a player takes a window by its border.
    bool PlaceOf(CGUIObject& object, int& x, int& y) {
        int32_t width = 0, height = 0;
        this->game->GetScreenSize(width, height);
        const GUIQuad& quad = object.GetVertices();
        x = static_cast<int>((quad[0].x + quad[3].x) / 2);
        y = static_cast<int>((quad[0].y + quad[3].y) / 2);
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        CGUIObject* root = this->Ui().GetRoot();
        if (object.GetChildList().Count() == 0 || root->HitTest(x, y) == &object) return true;
        const GUIRect r = object.GetRect();
        for (int py = r.y; py < r.y + r.height; py += 2)
            for (int px = r.x; px < r.x + r.width; px += 2)
                if (root->HitTest(px, py) == &object) {
                    x = px;
                    y = py;
                    return true;
                }
        return true;
    }

    // Why the pointer at the place would not find the object; empty when it does.
    std::string WhatStops(CGUIObject& object, int x, int y) {
        CGUIObject* root = this->Ui().GetRoot();
        CGUIObject* hit = root->HitTest(x, y);
        if (hit == &object) return "";
        for (CGUIObject* o = &object; o && o != root; o = o->GetParent()) {
            const std::string which = o == &object ? "itself" : std::to_string(o->GetEventId());
            if (o->IsSeeThrough()) return "inside see-through " + which;
            if (!o->IsEnabled()) return "disabled (" + which + ")";
            if (!o->IsContainer() && !Contains(o->GetRect(), x, y)) return "outside " + which;
        }
        return hit ? "under " + std::to_string(hit->GetEventId()) : "nothing is hit";
    }

    static std::string Listed(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += "\n  " + line;
        return text;
    }

    PassingRecorder recorder{this->Ui()};
};
