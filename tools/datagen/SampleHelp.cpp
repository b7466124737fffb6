/*
 * Writes the sample set's help pages as HTML files, one set for each language folder.
 * WriteSampleHelp walks HelpLanguages() and builds a HelpWriter for each entry, choosing Chinese
 * only for the entry whose index equals kSampleChinese. It creates root/help/<folder>/ and writes
 * the contents page, the main page and the seven topic pages into it. Each page method builds its
 * body from paired English and Chinese texts through Say, and from text-table captions through
 * Caption, then wraps it in Page. kTopics supplies the contents links, the main page's list and
 * the topic file names, so its order must match TopicIndex.
 */
#include "tools/datagen/SampleHelp.h"

#include "platform/core/Files.h"
#include "platform/core/Utf16.h"
#include "tools/datagen/SampleGameTheme.h"
#include "tools/datagen/SampleTexts.h"
#include "tools/datagen/WebPageWriters.h"

#include <filesystem>
#include <vector>

namespace datagen {

namespace {

using G = GameThemeText;

// A text in both languages of the sample set, UTF-8; an absent Chinese text is the English one.
struct Words {
    // Only the English text is required; entries such as {"F7"} leave chinese null, and Say then
    // prints the English text on the Chinese pages too.
    const char* english;
    const char* chinese = nullptr;
};

// A key or a command and what it does.
struct KeyLine {
    // Keys are Words rather than plain strings, so command syntax such as "/say text" can carry a
    // translated placeholder.
    Words keys;
    Words what;
};

// A titled table of lines, rendered by Lines with one line per row or by Pairs with two lines per
// row.
struct Section {
    Words title;
    std::vector<KeyLine> lines;
};

// file is both the name the page is written under and the href other pages link to; name heads the
// page and labels its links; about appears only in the main page's contents list.
struct Topic {
    const char* file;
    Words name;
    Words about;
};

// Each page keeps within the help's page panel, so that nothing on it waits below the panel's edge.
enum TopicIndex { kKeys, kMoreKeys, kButtons, kChat, kCommands, kFight, kTrade };
// Indexed by the TopicIndex enumerators (Keys() reads kTopics[kKeys], and so on), so the entries
// must stay in enumerator order. A new topic needs an enumerator, an entry here, a page method and
// an entry in WriteSampleHelp's file list.
const Topic kTopics[] = {
    {"keys.htm", {"Keys", "按键"}, {"walking, targets, fighting, the action bar", "行走、目标、战斗、快捷栏"}},
    {"morekeys.htm", {"More keys", "更多按键"}, {"windows, chat and the others", "窗口、聊天和其他按键"}},
    {"buttons.htm", {"Buttons", "按钮"}, {"the HUD's buttons and their menus", "界面按钮和它们的菜单"}},
    {"chat.htm", {"Chat", "聊天"}, {"talking to others", "与其他人说话"}},
    {"commands.htm", {"Commands", "命令"}, {"what a line that begins with a slash does", "以斜杠开头的命令"}},
    {"fight.htm", {"Fighting", "战斗"}, {"targets, blows, potions and loot", "目标、攻击、药水和战利品"}},
    {"trade.htm", {"Trading", "交易"}, {"giving and taking with another player", "与其他玩家交换物品"}},
};

// The HUD's buttons that open a menu, with the text ids of their menus' rows and of the rows of the menu its
// last row leads on to.
struct MenuButton {
    // A text id, shown through Caption in the language of the page.
    uint32_t caption;
    std::vector<uint32_t> rows;
    // Empty by default; Buttons adds the "last row leads on to" clause only when this is
    // non-empty, which here is true only for the kMenu button.
    std::vector<uint32_t> more = {};
};
// Every number is a text id in the sample text table, printed through Caption, so a row's wording
// comes from that table and not from this file.
const MenuButton kMenuButtons[] = {
    {G::kMenu, {594, 552, 554, 553, 551, 555, 596, 556, 508}, {517, 2650, 155, 592, 593, 595}},
    {G::kWindows, {558, 559, 560, 561, 562}},
    {G::kSelf, {18, 19, 20, 21, 22, 140, 46, 938}},
    {G::kSocial, {23, 24, 936, 2649, 2662}},
    {G::kSystem, {26, 2467, 126}},
    {G::kActions, {174, 47}},
};
// A player's menu, which a right click on him opens.
const std::vector<uint32_t> kPlayerMenuRows = {529, 169, 167, 166, 2198, 168, 165, 590, 638};
// kTradeRow is one of kPlayerMenuRows and kAttackModeRow is one of the kSelf button's rows; Trade
// and Fight name them in running text.
constexpr uint32_t kTradeRow = 165, kAttackModeRow = 46;

// Escapes only &, < and >, which is enough for element text; quotes are left alone. Each character
// is looked at once, so an ampersand that has just been produced is never escaped again: "Q&A <x>"
// becomes "Q&amp;A &lt;x&gt;".
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// The pages of one language.
class HelpWriter {
public:
    // Keeps a reference to folder, so the HelpLanguage must outlive the writer; in WriteSampleHelp
    // it is an element of the vector that HelpLanguages() returns by reference.
    HelpWriter(const HelpLanguage& folder, bool chinese) : m_folder(folder), m_chinese(chinese) {}

    // The narrow list page: a Welcome link to the folder's main page, then one link for each
    // topic, each in a class "c" paragraph.
    std::string Contents() const {
        std::string body = "<p class=\"c\"><a href=\"" + std::string(m_folder.main) + "\">" +
                           Say({"Welcome", "欢迎"}) + "</a></p>\n";
        for (const Topic& t : kTopics)
            body += "<p class=\"c\"><a href=\"" + std::string(t.file) + "\">" + Say(t.name) + "</a></p>\n";
        // true picks the narrow style in Page: smaller padding and a 13px font.
        return Page("<h2>" + Say({"Help", "帮助"}) + "</h2>\n" + body, true);
    }

    std::string Main() const {
        // The h1 text is translated in full, so the game name stays inside the Chinese string as
        // well.
        std::string body = "<h1>" + Say({"Morvalen help", "Morvalen 游戏帮助"}) + "</h1>\n";
        body += Paragraph({"Welcome to Morvalen. These pages tell you how to move about, fight, talk and trade. Choose a "
                           "page in the list at the left or in the contents below.",
                           "欢迎来到 Morvalen。这些页面介绍如何行走、战斗、聊天和交易。"
                           "请在左边的列表或下面的目录中选择一页。"});
        body += Lines({{"First steps", "入门"},
                       {{{"W S A D"}, {"walk forward and back, turn left and right", "向前走、向后退、向左转、向右转"}},
                        {{"F7"}, {"choose the nearest creature as your target; F6 the nearest player",
                                  "选择最近的怪物为目标；F6 选择最近的玩家"}},
                        {{"Ctrl"}, {"attack your target", "攻击目标"}},
                        {{"1 … 0"}, {"use the action bar's ten slots: a healing potion waits on 1",
                                     "使用快捷栏的十个格子：第 1 格里有治疗药水"}},
                        {{"Enter"}, {"start a chat line; Enter again sends it", "开始输入聊天内容；再按 Enter 发送"}},
                        {{"I"}, {"open your inventory", "打开物品栏"}}}});
        // Built from kTopics, so a topic added there is listed here with its about text without
        // further changes.
        body += "<h2>" + Say({"Contents", "目录"}) + "</h2>\n<ul>\n";
        for (const Topic& t : kTopics)
            body += "<li><a href=\"" + std::string(t.file) + "\">" + Say(t.name) + "</a>: " + Say(t.about) + "</li>\n";
        return Page(body + "</ul>\n", false);
    }

    std::string Keys() const {
        // Every topic page opens with Heading for its own kTopics entry and closes with Back,
        // which links to the folder's main page.
        std::string body = Heading(kTopics[kKeys]);
        body += Lines({{"Moving", "移动"},
                       {{{"W / S"}, {"walk forward / walk back", "向前走 / 向后退"}},
                        {{"A / D"}, {"turn left / turn right", "向左转 / 向右转"}},
                        {{"Space", "空格"}, {"jump while running", "奔跑时跳跃"}},
                        {{"V"}, {"switch between running and walking", "切换奔跑和行走"}},
                        {{"R"}, {"keep running on by yourself", "自动向前跑"}},
                        {{"Z"}, {"sit down or stand up", "坐下或站起"}}}});
        body += Lines({{"Targets and fighting", "目标与战斗"},
                       {{{"F7"}, {"the nearest creature becomes your target", "选择最近的怪物为目标"}},
                        {{"F6"}, {"the nearest player becomes your target", "选择最近的玩家为目标"}},
                        {{"F5"}, {"whoever hit you last becomes your target", "选择最后攻击你的人为目标"}},
                        {{"F"}, {"turn to face your target", "转身面向目标"}},
                        {{"Ctrl"}, {"attack your target", "攻击目标"}},
                        {{"E"}, {"change your fighting stance", "切换战斗姿态"}}}});
        body += Lines({{"Action bar", "快捷栏"},
                       {{{"1 … 9, 0"}, {"use the bar's slots 1 to 10", "使用快捷栏的第 1 到第 10 格"}},
                        {{"F1 … F4"}, {"show the bar's page 1 to 4", "显示快捷栏的第 1 到第 4 页"}}}});
        return Page(body + Back(), false);
    }

    std::string MoreKeys() const {
        std::string body = Heading(kTopics[kMoreKeys]);
        // Pairs rather than Lines: the ten window keys become five rows, which keeps the page
        // short.
        body += Pairs({{"Windows", "窗口"},
                       {{{"I"}, {"inventory", "物品栏"}},
                        {{"C"}, {"character", "角色"}},
                        {{"P"}, {"powers", "法术"}},
                        {{"K"}, {"skills", "技能"}},
                        {{"T"}, {"stances", "姿态"}},
                        {{"Q"}, {"quests", "任务"}},
                        {{"G"}, {"world map", "世界地图"}},
                        {{"N"}, {"party", "队伍"}},
                        {{"O"}, {"options", "选项"}},
                        {{"Esc"}, {"close the window on top", "关闭最上面的窗口"}}}});
        body += Lines({{"Chat", "聊天"},
                       {{{"Enter"}, {"start a chat line; Enter again sends it", "开始输入聊天内容；再按 Enter 发送"}},
                        {{"/"}, {"start a command", "开始输入命令"}},
                        {{"Tab"}, {"while typing: your target's name into the line", "输入时：插入目标的名字"}}}});
        body += Lines({{"Other keys", "其他"},
                       {{{"F12"}, {"take a screenshot", "截图"}},
                        {{"Shift+F2"}, {"show or hide the action bar", "显示或隐藏快捷栏"}},
                        {{"Shift+F4"}, {"show or hide the mini map", "显示或隐藏小地图"}},
                        {{"Shift+F5"}, {"show or hide the message window", "显示或隐藏消息窗口"}},
                        {{"Shift+F6"}, {"show or hide the chat window", "显示或隐藏聊天窗口"}}}});
        return Page(body + Back(), false);
    }

    std::string Buttons() const {
        std::string body = Heading(kTopics[kButtons]);
        body += Paragraph({"The row of buttons above the action bar opens menus: a click on a menu's row opens its window "
                           "or does what it names.",
                           "快捷栏上方的一排按钮会打开菜单：点击菜单中的一行即可打开相应的窗口或执行该操作。"});
        body += "<table>\n";
        // One table row for each menu button, listing its rows' captions joined by Rows; the Hide
        // and Help rows that follow are written by hand because they open no menu.
        for (const MenuButton& b : kMenuButtons) {
            const std::string more =
                b.more.empty() ? "" : Say({"; its last row leads on to: ", "；最后一行通往："}) + Rows(b.more);
            body += Row(Caption(b.caption), Say({"a menu: ", "菜单："}) + Rows(b.rows) + more);
        }
        // The English and Chinese pieces place the bold caption differently; the Chinese pieces
        // wrap it in quotation marks.
        body += Row(Caption(G::kHide), Say({"hides the interface; the ", "隐藏界面；左上角的“"}) + Named(G::kRestore) +
                                           Say({" button at the top left brings it back", "”按钮可以让它重新出现"}));
        body += Row(Caption(G::kHelp), Say({"opens and closes these pages", "打开或关闭这些帮助页面"}));
        body += "</table>\n";
        return Page(body + Back(), false);
    }

    std::string Chat() const {
        std::string body = Heading(kTopics[kChat]);
        // Built by hand rather than with Paragraph, because a caption from the text table sits
        // between two translated pieces and Paragraph takes only one Words.
        body += "<p>" +
                Say({"Press Enter or click the line under the chat window, type, and press Enter to send. A line "
                     "without a slash goes to the channel of the chosen tab; a line that begins with a slash is a "
                     "command. A right click on a tab chooses what it shows; the ",
                     "按 Enter 或点击聊天窗口下方的输入行，输入文字后按 Enter 发送。"
                     "不以斜杠开头的内容发往所选标签的频道；以斜杠开头的是命令。右键点击标签可以选择它显示的内容；“"}) +
                Named(G::kLayout) +
                Say({" button switches between the window's three layouts.", "”按钮在聊天窗口的三种布局之间切换。"}) +
                "</p>\n";
        body += Lines({{"Talking", "说话"},
                       {{{"/say text, /s", "/say 内容, /s"}, {"to everyone near you", "对附近的人说"}},
                        {{"/yell text, /y", "/yell 内容, /y"},
                         {"loud, for all around to hear", "大声喊，周围的人都能听到"}},
                        {{"/whisper text, /w", "/whisper 内容, /w"}, {"quietly, to those close by", "悄悄地对身边的人说"}},
                        {{"/tell name text", "/tell 名字 内容"},
                         {"to one player, wherever he is", "私聊某个玩家，无论他在哪里"}},
                        {{"/reply text, /re", "/reply 内容, /re"}, {"answer the last private line", "回复最后一条私聊"}},
                        {{"/pc text", "/pc 内容"}, {"to your party", "队伍频道"}},
                        {{"/cc text", "/cc 内容"}, {"to your clan", "氏族频道"}},
                        {{"/gc text", "/gc 内容"}, {"to your guild", "公会频道"}},
                        {{"/fc text", "/fc 内容"}, {"to your friends", "好友频道"}}}});
        body += "<h2>" + Say({"Emotes", "表情"}) + "</h2>\n";
        body += Paragraph({"/wave, /salute, /greet, /laugh, /cry, /shrug, /applaud, /yes, /no, /point and more: your "
                           "character shows it, to your target when you have one.",
                           "/wave, /salute, /greet, /laugh, /cry, /shrug, /applaud, /yes, /no, /point 等："
                           "角色做出该动作，有目标时对着目标。"});
        return Page(body + Back(), false);
    }

    std::string Commands() const {
        std::string body = Heading(kTopics[kCommands]);
        body += Lines({{"Others and you", "社交"},
                       {{{"/who"}, {"who is here", "在线玩家"}},
                        {{"/friend name", "/friend 名字"}, {"add or remove a friend; alone, the list", "添加或删除好友；单独使用时显示列表"}},
                        {{"/ignore name", "/ignore 名字"}, {"hear a player no more; alone, the list", "屏蔽某个玩家；单独使用时显示列表"}},
                        {{"/party invite, leave", "/party invite, leave"}, {"invite your target; leave the party", "邀请目标加入队伍；离开队伍"}},
                        {{"/follow"}, {"follow your target", "跟随目标"}}}});
        body += Lines({{"The world", "世界"},
                       {{{"/map"}, {"the world map", "世界地图"}},
                        {{"/time, /pos, /dir"}, {"the time of day, your place, your heading", "游戏时间、你的位置、你的方向"}},
                        {{"/stuck"}, {"when you cannot move on", "被卡住时请求解脱"}},
                        {{"/release"}, {"rise again after a defeat", "被击败后复活"}}}});
        body += Lines({{"The game", "游戏"},
                       {{{"/help"}, {"these pages", "这些帮助页面"}},
                        {{"/macro n text", "/macro n 内容"},
                         {"keep a line as macro n (0 to 9), commands split by |; /n runs it",
                          "把一行保存为宏 n（0 到 9），命令之间用 | 分开；/n 执行它"}},
                        {{"/filter on, off"}, {"the chat's word filter", "聊天文字过滤"}},
                        {{"/sshot, /bug"}, {"a screenshot; a bug report", "截图；报告错误"}},
                        {{"/quit, /q"}, {"sit, and back to the title after a countdown", "坐下，倒计时后回到标题画面"}},
                        {{"/exit, /x"}, {"sit, and end the game after a countdown", "坐下，倒计时后退出游戏"}}}});
        return Page(body + Back(), false);
    }

    std::string Fight() const {
        std::string body = Heading(kTopics[kFight]);
        body += "<ol>\n";
        body += Item({"Choose a target: F7 takes the nearest creature, F6 the nearest player, or click on it. The target "
                      "window shows its name and health.",
                      "选择目标：F7 选择最近的怪物，F6 选择最近的玩家，也可以直接点击它。"
                      "目标窗口显示它的名字和生命值。"});
        body += Item({"Press Ctrl to attack. The damage of each blow rises over the one it hit; MISS and AVOID mean the "
                      "blow did not land.",
                      "按 Ctrl 攻击。每次攻击的伤害数字会在被击中者上方升起；MISS 和 AVOID 表示没有击中。"});
        body += Item({"Your health is the red bar at the top left, your chi the blue one. The potion on the action bar "
                      "(key 1) heals you.",
                      "左上角的红色条是你的生命值，蓝色条是你的气。快捷栏上的药水（按 1）可以恢复生命。"});
        body += Item({"Powers: P opens your power list. Drag a power onto the action bar; its key then uses it on your "
                      "target.",
                      "法术：按 P 打开法术列表。把法术拖到快捷栏上，然后按对应的键对目标施放。"});
        body += "<li>" + Say({"The ", "“"}) + Named(G::kSelf) + Say({" button's ", "”按钮中的“"}) +
                Named(kAttackModeRow) +
                Say({" (or /atkmode 1 to 5) chooses how you attack.", "”（或 /atkmode 1 到 5）选择攻击方式。"}) + "</li>\n";
        body += "<li>" +
                Say({"A beaten creature leaves loot: its window opens, and ", "被击败的怪物会留下战利品：窗口打开后，点击“"}) +
                Named(G::kTakeAll) + Say({" puts it into your bag.", "”放入物品栏。"}) + "</li>\n";
        body += Item({"When you are beaten, /release lets you rise again.", "如果你被击败，输入 /release 即可复活。"});
        return Page(body + "</ol>\n" + Back(), false);
    }

    std::string Trade() const {
        std::string body = Heading(kTopics[kTrade]);
        // The player's menu rows are listed in table order, joined by Rows, and end with a full
        // stop that suits the page's language.
        body += "<p>" + Say({"A right click on another player, or on his name in the target window, opens his menu: ",
                             "右键点击其他玩家，或目标窗口中他的名字，会打开他的菜单："}) +
                Rows(kPlayerMenuRows) + Say({".", "。"}) + "</p>\n<ol>\n";
        body += "<li>" + Say({"Choose ", "在他的菜单中选择“"}) + Named(kTradeRow) + Say({" in his menu.", "”。"}) + "</li>\n";
        body += Item({"When he accepts, the trade window opens beside your inventory.",
                      "对方接受后，交易窗口会在物品栏旁边打开。"});
        body += Item({"Drag what you give from your inventory into your side of the trade window; what he gives shows on "
                      "his side.",
                      "把你要给出的物品从物品栏拖到交易窗口中你的一边；对方给出的物品显示在他的一边。"});
        body += "<li>" + Say({"When the offers suit you, tick ", "双方的物品都合适时，勾选“"}) + Named(G::kAgree) +
                Say({"; ", "”；“"}) + Named(G::kTheyAgree) +
                Say({" shows his answer. Once both have agreed, the goods change hands.",
                     "”显示对方的回答。双方都同意后，交易完成。"}) +
                "</li>\n";
        return Page(body + "</ol>\n" + Back(), false);
    }

private:
    // Chooses Chinese only when this writer is Chinese and the text has a Chinese form, then
    // escapes the choice so it can go straight into element text.
    std::string Say(const Words& w) const { return Escaped(m_chinese && w.chinese ? w.chinese : w.english); }
    std::string Caption(uint32_t id) const {
        // Looks the id up in the sample text table for the page's language, converts the UTF-16
        // text to UTF-8 to match the page's charset, and escapes it.
        return Escaped(plat::Utf16ToUtf8(SampleTextOf(id, m_chinese ? kSampleChinese : kSampleEnglish)));
    }
    // A caption named in running text.
    std::string Named(uint32_t id) const { return "<b>" + Caption(id) + "</b>"; }
    // Joins the captions with ", " in English or "、" in Chinese. The separator goes only before
    // the second and later captions, and an empty list gives an empty string.
    std::string Rows(const std::vector<uint32_t>& rows) const {
        std::string out;
        for (uint32_t id : rows) out += (out.empty() ? "" : Say({", ", "、"})) + Caption(id);
        return out;
    }
    std::string Paragraph(const Words& w) const { return "<p>" + Say(w) + "</p>\n"; }
    std::string Item(const Words& w) const { return "<li>" + Say(w) + "</li>\n"; }
    // Inserts both cells as given, so callers must pass text that is already escaped (Say and
    // Caption output).
    static std::string Row(const std::string& keys, const std::string& what) {
        return "<tr><td class=\"k\">" + keys + "</td><td>" + what + "</td></tr>\n";
    }
    std::string Lines(const Section& s) const {
        std::string out = "<h2>" + Say(s.title) + "</h2>\n<table>\n";
        for (const KeyLine& line : s.lines) out += Row(Say(line.keys), Say(line.what));
        return out + "</table>\n";
    }
    // Two lines to a row: short ones, so that the page keeps to the panel's height.
    std::string Pairs(const Section& s) const {
        std::string out = "<h2>" + Say(s.title) + "</h2>\n<table>\n";
        // Steps two lines at a time. With an odd count the last row holds only one key cell and
        // one text cell: nine lines give four full rows and one half row.
        for (size_t i = 0; i < s.lines.size(); i += 2) {
            out += "<tr><td class=\"k\">" + Say(s.lines[i].keys) + "</td><td>" + Say(s.lines[i].what) + "</td>";
            if (i + 1 < s.lines.size())
                out += "<td class=\"k\">" + Say(s.lines[i + 1].keys) + "</td><td>" + Say(s.lines[i + 1].what) + "</td>";
            out += "</tr>\n";
        }
        return out + "</table>\n";
    }
    std::string Heading(const Topic& t) const { return "<h1>" + Say(t.name) + "</h1>\n"; }
    // Links to the main page named by this folder's HelpLanguage, the same target as the Welcome
    // link in Contents.
    std::string Back() const {
        return "<p><a href=\"" + std::string(m_folder.main) + "\">" + Say({"Back to the contents", "返回目录"}) + "</a></p>\n";
    }
    // A page in the sample's colours; the contents stand in a column a quarter as wide as the page.
    std::string Page(const std::string& body, bool narrow) const {
        // The three sample colours come from the header's constants through HtmlColour; narrow
        // switches only the body's padding and font size.
        const std::string style =
            "body{margin:0;padding:" + std::string(narrow ? "8px 6px" : "10px 16px") + ";background:" +
            HtmlColour(kSampleHelpPage) + ";color:#2b2118;font:" + (narrow ? "13px" : "14px") +
            "/1.3 sans-serif}\n"
            "h1,h2{color:" + HtmlColour(kSampleHelpHeading) + ";font-weight:bold}\n"
            "h1{font-size:24px;margin:0 0 8px}\nh2{font-size:16px;margin:10px 0 4px}\n"
            "table{border-collapse:collapse}\ntd{padding:0 10px 0 0;vertical-align:top}\n"
            "td.k{color:" + HtmlColour(kSampleHelpKey) + ";font-weight:bold;white-space:nowrap}\n"
            "p{margin:4px 0}\np.c{margin:0 0 10px}\nul,ol{margin:4px 0;padding-left:22px}\nli{margin:2px 0}\n"
            "a{color:#1d6a3a}\n";
        // lang is "zh-CN" or "en" to match m_chinese, and the utf-8 meta tag matches the UTF-8
        // text that Say and Caption produce.
        return "<!DOCTYPE html>\n<html lang=\"" + std::string(m_chinese ? "zh-CN" : "en") +
               "\"><head><meta charset=\"utf-8\"><style>\n" + style + "</style></head>\n<body>\n" + body +
               "</body></html>\n";
    }

    // A reference into the vector returned by HelpLanguages(), not a copy.
    const HelpLanguage& m_folder;
    const bool m_chinese;
};

} // namespace

// Returns true only if every page in every folder was written.
bool WriteSampleHelp(const std::string& root) {
    const std::vector<HelpLanguage>& languages = HelpLanguages();
    bool ok = true;
    for (size_t type = 0; type < languages.size(); ++type) {
        const HelpLanguage& folder = languages[type];
        // Whether a folder gets Chinese is decided by its index in HelpLanguages() compared with
        // kSampleChinese; every other folder gets the English pages.
        const HelpWriter pages(folder, type == kSampleChinese);
        const std::string path = root + "/help/" + folder.folder + "/";
        std::error_code error;
        // The error_code overload does not throw. A failure here is not checked; it surfaces when
        // the writes below fail and set ok to false.
        std::filesystem::create_directories(path, error);
        // The contents and main pages take the file names the folder's HelpLanguage gives; the
        // topic pages take the names in kTopics, which are the same in every folder.
        const std::pair<std::string, std::string> files[] = {
            {folder.contents, pages.Contents()},       {folder.main, pages.Main()},
            {kTopics[kKeys].file, pages.Keys()},       {kTopics[kMoreKeys].file, pages.MoreKeys()},
            {kTopics[kButtons].file, pages.Buttons()}, {kTopics[kChat].file, pages.Chat()},
            {kTopics[kCommands].file, pages.Commands()}, {kTopics[kFight].file, pages.Fight()},
            {kTopics[kTrade].file, pages.Trade()},
        };
        // The write is evaluated before "&& ok", so a failed file does not stop the remaining
        // files from being written; ok only records that some write failed.
        for (const auto& [name, page] : files)
            ok = plat::WriteFileReplacing((path + name).c_str(), page.data(), page.size()) && ok;
    }
    return ok;
}

} // namespace datagen
