#include "tools/datagen/SampleGameWindowContents.h"

#include "tools/datagen/SampleGameTheme.h"
#include "tools/datagen/UIProjectWriters.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace datagen::gamewindows {

namespace {

using G = GameThemeText;
using L = GameLabelText;

// The four page tabs of each options page, in page order.
constexpr uint32_t kOptionsTabs[4][4] = {{195, 194, 196, 210}, {238, 239, 240, 248}, {217, 218, 219, 227},
                                         {1120, 1121, 1122, 1123}};
constexpr uint32_t kOptionsTabTexts[4] = {G::kGraphics, G::kSound, G::kInterface, G::kChatOptions};
// The container's group tabs.
constexpr uint32_t kContainerTabs[] = {133, 134, 135};

} // namespace

const std::map<uint32_t, uint32_t>& Titles() {
    static const std::map<uint32_t, uint32_t> titles = {
        {286, G::kInventory}, {136, G::kTrade},     {522, G::kParty}, {189, G::kGraphics},  {233, G::kSound},
        {211, G::kInterface}, {1116, G::kChatOptions}, {381, G::kStances}, {428, G::kSkills},  {475, G::kPowers},
        {1180, L::kQuestion}, {1188, G::kParty},    {618, G::kQuests},    {339, G::kMerchant},  {994, G::kMerchant},
        {107, G::kStash},     {163, G::kLoot},      {99, G::kAmount},     {654, G::kFriends},   {643, G::kClan},
        {632, G::kBrothers},  {746, G::kWho},       {735, G::kIgnore},    {757, G::kClan},      {695, G::kAuction},
        {775, G::kFilter},    {816, G::kBugReport}, {916, G::kGuild},     {934, G::kGuild},     {1230, G::kGuild},
        {927, G::kClan},      {911, G::kGuild},     {1146, G::kNotice},   {150, G::kNotice},    {1160, G::kTips},
        {665, G::kInformation}, {176, G::kPocket},  {768, G::kQuantity},  {947, G::kChain},     {1152, G::kGuardRange},
        {1244, G::kTutorial}, {1074, G::kUpgrade},  {891, G::kWorldMap},  {671, G::kMenuTitle}, {875, L::kTell},
    };
    return titles;
}

const std::map<uint32_t, uint32_t>& NamedControls() {
    static const std::map<uint32_t, uint32_t> named = [] {
        std::map<uint32_t, uint32_t> m;
        for (const GameUITooltip& row : GameUITooltips())
            if (row.textId == 1396)   // the close tooltip
                for (uint32_t id : row.objects) m[id] = G::kClose;
        for (uint32_t id : {246u, 225u, 1128u, 1132u, 1136u, 1140u, 1144u}) m[id] = G::kOn;
        for (uint32_t id : {247u, 226u, 1129u, 1133u, 1137u, 1141u, 1145u}) m[id] = G::kOff;
        for (uint32_t id : {241u, 216u, 1125u}) m[id] = G::kDefaults;
        for (uint32_t page = 0; page < 4; ++page)
            for (uint32_t tab = 0; tab < 4; ++tab) m[kOptionsTabs[page][tab]] = kOptionsTabTexts[tab];
        // The container's groups are numbered as the hot bar's pages are.
        for (uint32_t i = 0; i < 3; ++i) m[kContainerTabs[i]] = G::kPages + 1 + i;
        // The shops' and the auction's buttons: buying, selling, looking an item over, paging the rows, and
        // the auction's menu of goods.
        for (uint32_t id : {361u, 1030u, 1110u}) m[id] = G::kBuy;
        for (uint32_t id : {362u, 718u}) m[id] = G::kSell;
        m[363] = G::kIdentify;
        m[364] = G::kAppraise;
        for (uint32_t id : {379u, 1031u, 1111u, 730u}) m[id] = G::kUp;
        for (uint32_t id : {380u, 1032u, 1112u, 731u}) m[id] = G::kDown;
        // The skill, stance and power lists page up and down.
        for (uint32_t id : {473u, 426u, 520u}) m[id] = G::kUp;
        for (uint32_t id : {474u, 427u, 521u}) m[id] = G::kDown;
        m[717] = G::kBid;
        m[719] = G::kCollect;
        m[734] = G::kGoods;
        // The trade's agree boxes, the own and the partner's; the loot's and the container's take-all and gold.
        m[155] = G::kAgree;
        m[151] = G::kTheyAgree;
        for (uint32_t id : {175u, 132u}) m[id] = G::kTakeAll;
        m[131] = G::kGold;
        // The character window's and the lists' buttons that raise an attribute, a stance, a skill or a power.
        for (uint32_t id : {281u, 282u, 283u, 284u, 285u, 389u, 394u, 399u, 404u, 409u, 418u, 423u, 434u, 439u, 444u,
                            449u, 454u, 465u, 470u, 483u, 487u, 492u, 497u, 502u, 512u, 517u})
            m[id] = G::kRaise;
        // The party screen: its menu, leaving, paging the members and the switch to the small party window,
        // which switches back.
        m[611] = G::kMore;
        m[612] = G::kLeave;
        m[615] = G::kUp;
        m[616] = G::kDown;
        for (uint32_t id : {617u, 1192u}) m[id] = G::kSwitch;
        // The quests' pages, giving a task up and paging the story.
        m[624] = G::kJournal;
        m[625] = G::kStory;
        m[631] = G::kDiary;
        m[626] = G::kAbandon;
        m[629] = G::kUp;
        m[630] = G::kDown;
        // The amount dialog's three answers.
        m[103] = G::kOk;
        m[102] = G::kGive;
        m[104] = G::kCancel;
        // The social pages' and the side pocket's paging and menus.
        for (uint32_t id : {638u, 649u, 660u, 743u, 754u, 765u, 924u, 942u, 1241u}) m[id] = G::kUp;
        for (uint32_t id : {639u, 653u, 661u, 744u, 755u, 766u, 925u, 943u, 1242u}) m[id] = G::kDown;
        for (uint32_t id : {187u, 640u, 650u, 662u, 745u, 756u, 767u, 926u, 933u, 944u, 1243u}) m[id] = G::kMore;
        for (uint32_t id : {1240u, 1190u, 1260u}) m[id] = G::kClose;
        // The graphics page's defaults and presets, the interface page's combat feedback.
        m[201] = G::kDefaults;
        m[206] = G::kLow;
        m[207] = G::kMedium;
        m[208] = G::kHigh;
        m[209] = G::kBest;
        m[224] = G::kNone;
        m[222] = G::kSome;
        m[223] = G::kAll;
        // The filter's pages, rows and apply.
        m[801] = G::kUp;
        m[802] = G::kDown;
        m[804] = G::kApply;
        for (uint32_t id = 780; id <= 798; id += 3) m[id] = G::kToggle;
        // The chain powers' paging.
        m[953] = G::kUp;
        m[954] = G::kDown;
        // The dialogs' answers: the quantity, the bug report, the guild's name, the notice, the question, the
        // respawn prompt.
        for (uint32_t id : {773u, 913u, 153u}) m[id] = G::kOk;
        for (uint32_t id : {774u, 826u, 914u, 1186u}) m[id] = G::kCancel;
        m[827] = G::kSend;
        m[830] = G::kScreenshot;
        m[1185] = G::kYes;
        m[1184] = G::kNo;
        m[1187] = G::kItem;
        m[1151] = G::kRise;
        // The tips: the next tip, and the box that turns them off; the tutorial prompt's stay and leave.
        m[1167] = G::kNextTip;
        m[1179] = G::kNoTips;
        m[1261] = G::kStay;
        m[1262] = G::kLeave;
        return m;
    }();
    return named;
}

const std::map<uint32_t, std::vector<LabelledValue>>& LabelledValues() {
    static const std::map<uint32_t, std::vector<LabelledValue>> values = {
        // The lists' unspent points.
        {381, {{411, L::kPoints}}},
        {428, {{458, L::kPoints}}},
        {475, {{505, L::kPoints}}},
        // The world map: the own position, the point under the pointer and the area's name.
        {891, {{894, L::kPosition}, {895, L::kPointer}, {900, L::kArea}}},
        // The trade's own gold, the container's gold, the auction's set and the tell partner's name.
        {136, {{154, L::kYourGold}}},
        {107, {{130, G::kGold}}},
        {695, {{733, L::kSet}}},
        {875, {{879, L::kTellTo}}},
    };
    return values;
}
const std::map<uint32_t, std::vector<uint32_t>>& WrittenLines() {
    static const std::map<uint32_t, std::vector<uint32_t>> lines = {{163, {166}}, {107, {111}}};
    return lines;
}

const std::map<uint32_t, WindowTable>& Tables() {
    static const std::map<uint32_t, WindowTable> tables = [] {
        using K = CellKind;
        std::map<uint32_t, WindowTable> m;
        // The stance, skill and power lists: each row's icon, name, level and raise button.
        const auto list = [](CellKind icon, std::vector<std::vector<uint32_t>> rows) {
            return WindowTable{{{icon, 32, 0}, {K::Value, 178, L::kName}, {K::Value, 62, L::kLevel}, {K::Control, 36, 0}},
                               std::move(rows)};
        };
        m[381] = list(K::Mark, {{386, 387, 388, 389}, {391, 392, 393, 394}, {396, 397, 398, 399}, {401, 402, 403, 404},
                                {406, 407, 408, 409}, {415, 416, 417, 418}, {420, 421, 422, 423}});
        m[428] = list(K::Slot, {{431, 432, 433, 434}, {436, 437, 438, 439}, {441, 442, 443, 444}, {446, 447, 448, 449},
                                {451, 452, 453, 454}, {462, 463, 464, 465}, {467, 468, 469, 470}});
        m[475] = list(K::Slot, {{480, 481, 482, 483}, {488, 485, 486, 487}, {493, 490, 491, 492}, {498, 495, 496, 497},
                                {503, 500, 501, 502}, {509, 510, 511, 512}, {514, 515, 516, 517}});
        // The party screen's members: name, health and chi; the small party window's row, name and health.
        m[522] = {{{K::Value, 152, L::kName}, {K::Gauge, 80, L::kHealth}, {K::Gauge, 80, L::kChi, kMana}},
                  {{532, 529, 530}, {559, 546, 547}, {566, 563, 564}, {593, 580, 581}, {600, 597, 598}}};
        m[1188] = {{{K::Mark, 16, 0}, {K::Value, 150, L::kName}, {K::Gauge, 146, L::kHealth}}, {}};
        for (uint32_t row = 0; row < 9; ++row)
            m[1188].rows.push_back({row == 0 ? 1193 : 1198 + 4 * (row - 1), 1197 + 4 * row, 1195 + 4 * row});
        // The shops' and the auction's rows: each item's slot, its name and its price, as the client fills them
        // and takes their clicks.
        const auto shop = [](std::initializer_list<uint32_t> firsts) {
            WindowTable t{{{K::Icon, 32, 0}, {K::Value, 196, G::kItem}, {K::Value, 84, L::kPrice}}, {}};
            for (uint32_t first : firsts) t.rows.push_back({first, first + 1, first + 2});
            return t;
        };
        m[339] = shop({342, 346, 350, 354, 358, 370, 374});
        m[994] = shop({1000, 1004, 1008, 1012, 1016, 1020, 1024});
        m[1074] = shop({1078, 1082, 1086, 1090, 1094, 1098, 1102});
        m[695] = shop({702, 706, 710, 714, 721, 725});
        // The filter's rows: the client writes each row's name, its button turns it on or off.
        m[775] = {{{K::Line, 212, 0}, {K::Control, 104, 0}}, {}};
        for (uint32_t id = 779; id <= 797; id += 3) m[775].rows.push_back({id, id + 1});
        return m;
    }();
    return tables;
}

bool Claimed(uint32_t window, uint32_t id) {
    if (const auto values = LabelledValues().find(window); values != LabelledValues().end())
        for (const LabelledValue& v : values->second)
            if (v.box == id) return true;
    if (const auto lines = WrittenLines().find(window); lines != WrittenLines().end())
        if (std::find(lines->second.begin(), lines->second.end(), id) != lines->second.end()) return true;
    if (const auto table = Tables().find(window); table != Tables().end())
        for (const auto& row : table->second.rows)
            if (std::find(row.begin(), row.end(), id) != row.end()) return true;
    return false;
}

bool IsTab(uint32_t id) {
    for (const auto& tabs : kOptionsTabs)
        if (std::find(std::begin(tabs), std::end(tabs), id) != std::end(tabs)) return true;
    return std::find(std::begin(kContainerTabs), std::end(kContainerTabs), id) != std::end(kContainerTabs);
}

} // namespace datagen::gamewindows
