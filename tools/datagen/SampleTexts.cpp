/*
 * Builds the sample set's single bilingual text list. It gathers the client's message ids, the
 * session's beast, template and combat lines and the caption ids of the two interface themes, then
 * appends generated page and number captions. SampleTexts holds the list and builds it once.
 * SampleTextOf looks up one id in it for a language, and SampleStringTable copies all of it into
 * the string-table form, with English and simplified Chinese as its two columns. Both read the
 * same vector, so an entry added there reaches lookups and the written table alike.
 */
#include "tools/datagen/SampleTexts.h"

#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleGameTheme.h"
#include "tools/datagen/SampleMenuTheme.h"
#include "tools/datagen/SampleSession.h"
#include "tools/datagen/SampleWorld.h"

#include <string>

namespace datagen {

// Returns the same vector on every call, so callers may keep the reference; the static lives until
// the program exits.
const std::vector<SampleText>& SampleTexts() {
    using T = ThemeText;
    using G = GameThemeText;
    // The immediately invoked lambda runs only on the first call, and the language makes that
    // initialisation thread-safe, so later calls only read the finished list.
    static const std::vector<SampleText> texts = [] {
        // Nothing here checks that ids are unique. A duplicate stays in the list, the string table
        // receives both copies, and SampleTextOf answers with whichever comes first in this order.
        // Scene names sit at 4700 plus the scene's id, so the meadow's kSampleWorldSceneId of 2
        // gives text 4702.
        std::vector<SampleText> all = {
        // The start-up's and the world's messages.
        {57, u"The connection to the server was lost.", u"与服务器的连接已断开。"},
        {58, u"Leaving the world...", u"正在离开世界……"},
        {60, u"Please wait...", u"请稍候……"},
        {61, u"Entering the world...", u"正在进入世界……"},
        {69, u"The scene of this world is not installed.", u"这个世界的场景没有安装。"},
        {70, u"The scene could not be loaded.", u"无法载入场景。"},
        {102, u"Loading the world...", u"正在载入世界……"},
        {141, u"Logging in again...", u"正在重新登录……"},
        {142, u"Taking a screenshot...", u"正在截图……"},
        {611, u"(Leaving the world in %u seconds.) VAL", u"(%u 秒后离开世界。) VAL"},
        {612, u"Leaving cancelled.", u"已取消离开。"},
        {613, u"(Leaving the world in %u seconds.) VAL", u"(%u 秒后离开世界。) VAL"},
        {703, u"Sending the bug report...", u"正在发送错误报告……"},
        {704, u"The bug report could not be sent.", u"错误报告发送失败。"},
        {705, u"The bug report was sent.", u"错误报告已发送。"},
        {706, u"The bug report could not be sent.", u"错误报告发送失败。"},
        {797, u"(%d, %d) VAL, VAL", u"(%d，%d) VAL, VAL"},
        // The tutorial prompt.
        {2668, u"You are in the tutorial. Stay and learn the basics?", u"你在新手教学中。要留下学习基础吗？"},
        // The lobby's boxes and the character screens.
        {3, u"(Level %u) VAL", u"(等级 %u) VAL"},
        {4, u"(Rank %u) VAL", u"(阶级 %u) VAL"},
        {56, u"The connection was closed.", u"连接已关闭。"},
        {68, u"The connection failed.", u"连接失败。"},
        {71, u"The character list could not be read.", u"无法读取角色列表。"},
        {72, u"The creation data could not be read.", u"无法读取创建数据。"},
        {88, u"Strength: carrying and striking.", u"力量：负重与攻击。"},
        {93, u"Choose a template, or none to choose yourself.", u"选择一个模板，或不选而自己决定。"},
        {94, u"Choose a style.", u"选择风格。"},
        {95, u"Pick three.", u"选择三项。"},
        {96, u"Choose an origin.", u"选择出身。"},
        {97, u"Choose a background.", u"选择背景。"},
        {98, u"Enter a name.", u"输入名字。"},
        {99, u"New character", u"新角色"},
        {153, u"The world is not available.", u"这个世界无法进入。"},
        {154, u"The world refused the connection.", u"世界拒绝了连接。"},
        {790, u"The zone could not be reached.", u"无法到达区域。"},
        {871, u"The account is in use.", u"账号正在使用中。"},
        {872, u"The account is disabled.", u"账号已停用。"},
        {957, u"Light", u"畅通"},
        {958, u"Busy", u"繁忙"},
        {959, u"Full", u"满员"},
        {1346, u"A name may not hold a blank.", u"名字不能含有空格。"},
        {1348, u"A name holds letters and digits only.", u"名字只能含有字母和数字。"},
        {1356, u"(A name needs %u characters at least.) VAL", u"(名字至少需要 %u 个字符。) VAL"},
        {1362, u"Choose a world and press Connect.", u"选择一个世界，然后按连接。"},
        {1363, u"Choose a character, or the new-character row.", u"选择一个角色，或选择新角色一行。"},
        {1364, u"Choose a figure for your character.", u"为你的角色选择一个形象。"},
        {1365, u"Change the looks, then press Done.", u"修改外貌，然后按完成。"},
        {1366, u"Spend your points.", u"分配你的点数。"},
        {2285, u"No template", u"不用模板"},
        {2286, u"Choose a background first.", u"请先选择背景。"},
        {2300, u"Without a template every choice is yours.", u"不用模板时，一切由你选择。"},
        {4700 + kSampleSceneId, u"Sample rooms", u"示例房间"},
        {4700 + kSampleWorldSceneId, u"Sample meadow", u"示例草地"},
        // The demo session's beast, template and combat lines.
        {kSampleBeastNameText, u"Horned beast", u"角兽"},
        {kSampleTemplateText, u"Warrior", u"战士"},
        {kSampleHitText, u"(You hit %s for %u damage.) NAME, VAL", u"(你击中%s，造成 %u 点伤害。) NAME, VAL"},
        {kSampleMissText, u"(You miss %s.) NAME", u"(你没有击中%s。) NAME"},
        {kSampleHurtText, u"(%s hits you for %u damage.) NAME, VAL", u"(%s 击中你，造成 %u 点伤害。) NAME, VAL"},
        // The interface theme's captions and titles.
        {T::kGameName, u"Morvalen", u"莫瓦伦"},
        {T::kPlay, u"Play", u"开始游戏"},
        {T::kNews, u"News", u"公告"},
        {T::kQuit, u"Quit", u"退出"},
        {T::kLogIn, u"Log in", u"登录"},
        {T::kAccount, u"Account", u"账号"},
        {T::kPassword, u"Password", u"密码"},
        {T::kRemember, u"Remember account", u"记住账号"},
        {T::kOk, u"OK", u"确定"},
        {T::kCancel, u"Cancel", u"取消"},
        {T::kChooseWorld, u"Choose a world", u"选择世界"},
        {T::kWorld, u"World", u"世界"},
        {T::kStatus, u"Status", u"状态"},
        {T::kConnect, u"Connect", u"连接"},
        {T::kBack, u"Back", u"返回"},
        {T::kUp, u"\u25B2", u"\u25B2"},
        {T::kDown, u"\u25BC", u"\u25BC"},
        {T::kLeft, u"\u25C0", u"\u25C0"},
        {T::kRight, u"\u25B6", u"\u25B6"},
        {T::kCharacters, u"Characters", u"角色"},
        {T::kNext, u"Next", u"下一步"},
        {T::kDelete, u"Delete", u"删除"},
        {T::kReset, u"Reset", u"重置"},
        {T::kName, u"Name", u"名字"},
        {T::kPoints, u"Points", u"点数"},
        {T::kAttributes, u"Attributes", u"属性"},
        {T::kChooseFigure, u"Choose a figure", u"选择形象"},
        {T::kTake, u"Take", u"选定"},
        {T::kPick, u"Pick", u"点选"},
        {T::kLooks, u"Looks", u"外貌"},
        {T::kHairColour, u"Hair colour", u"发色"},
        {T::kFace, u"Face", u"脸型"},
        {T::kSkin, u"Skin", u"肤色"},
        {T::kHair, u"Hair", u"发型"},
        {T::kDone, u"Done", u"完成"},
        {T::kZoom, u"Zoom", u"缩放"},
        {T::kNotice, u"Notice", u"提示"},
        {T::kQuestion, u"Question", u"询问"},
        {T::kYes, u"Yes", u"是"},
        {T::kNo, u"No", u"否"},
        {T::kWait, u"Please wait", u"请稍候"},
        {T::kNewCharacter, u"New character", u"创建角色"},
        // The game theme's captions and titles.
        {G::kClose, u"Close", u"关闭"},
        {G::kWindow, u"Window", u"窗口"},
        {G::kMenu, u"Menu", u"菜单"},
        {G::kHide, u"Hide", u"隐藏"},
        {G::kHelp, u"Help", u"帮助"},
        {G::kTeam, u"Team", u"队伍"},
        {G::kSelf, u"Self", u"自身"},
        {G::kItems, u"Items", u"物品"},
        {G::kArts, u"Arts", u"技艺"},
        {G::kBook, u"Book", u"日志"},
        {G::kMap, u"Map", u"地图"},
        {G::kZoomIn, u"+", u"+"},
        {G::kZoomOut, u"−", u"−"},
        {G::kWorldMap, u"World", u"世界"},
        {G::kLayout, u"Layout", u"布局"},
        {G::kChat, u"Chat", u"聊天"},
        {G::kMessages, u"Messages", u"消息"},
        {G::kTarget, u"Target", u"目标"},
        {G::kRestore, u"Show", u"显示"},
        {G::kChannels + 0, u"All", u"全部"},
        {G::kChannels + 1, u"Say", u"附近"},
        {G::kChannels + 2, u"Party", u"队伍"},
        {G::kChannels + 3, u"Clan", u"氏族"},
        {G::kChannels + 4, u"Guild", u"公会"},
        {G::kChannels + 5, u"Tell", u"密语"},
        {G::kInventory, u"Inventory", u"物品栏"},
        {G::kTrade, u"Trade", u"交易"},
        {G::kCharacter, u"Character", u"角色"},
        {G::kGraphics, u"Graphics", u"图像"},
        {G::kSound, u"Sound", u"声音"},
        {G::kInterface, u"Interface", u"界面"},
        {G::kChatOptions, u"Chat", u"聊天"},
        {G::kDefaults, u"Defaults", u"默认"},
        {G::kOn, u"On", u"开启"},
        {G::kOff, u"Off", u"关闭"},
        {G::kSkills, u"Skills", u"技能"},
        {G::kStances, u"Stances", u"姿态"},
        {G::kPowers, u"Powers", u"法术"},
        {G::kParty, u"Party", u"队伍"},
        {G::kQuests, u"Quests", u"任务"},
        {G::kMerchant, u"Merchant", u"商人"},
        {G::kStash, u"Stash", u"仓库"},
        {G::kLoot, u"Loot", u"战利品"},
        {G::kAmount, u"Amount", u"数量"},
        {G::kFriends, u"Friends", u"好友"},
        {G::kClan, u"Clan", u"氏族"},
        {G::kBrothers, u"Brothers", u"兄弟"},
        {G::kWho, u"Who", u"在线玩家"},
        {G::kIgnore, u"Ignore", u"屏蔽"},
        {G::kAuction, u"Auction", u"拍卖"},
        {G::kFilter, u"Filter", u"过滤"},
        {G::kBugReport, u"Bug report", u"错误报告"},
        {G::kGuild, u"Guild", u"公会"},
        {G::kNotice, u"Notice", u"通知"},
        {G::kTips, u"Tips", u"提示"},
        {G::kInformation, u"Information", u"信息"},
        {G::kPocket, u"Pocket", u"口袋"},
        {G::kQuantity, u"Quantity", u"数量"},
        {G::kChain, u"Chain powers", u"连锁法术"},
        {G::kGuardRange, u"Guard range", u"守卫范围"},
        {G::kTutorial, u"Tutorial", u"教学"},
        {G::kUpgrade, u"Upgrade", u"升级"},
        {G::kMenuTitle, u"Menu", u"菜单"},
        };
        // Page and number captions are generated here rather than listed: numbers 1 to
        // G::kNumberCount, or none when that count is zero. Pages take only the first four, from
        // G::kPages + 1 upward, so this loop gives G::kPages itself no entry.
        for (uint32_t n = 1; n <= G::kNumberCount; ++n) {
            std::u16string digits;
            // std::to_string of an unsigned value yields only ASCII digits, so widening each char
            // on its own gives the same digits in UTF-16.
            for (const char c : std::to_string(n)) digits += static_cast<char16_t>(c);
            // For n = 3 this line adds G::kPages + 3 as "3" in both languages. The next line adds
            // G::kNumbers + 3 as "#3" in English and "第3" in Chinese. From n = 5 on, only the
            // number caption is added.
            if (n <= 4) all.push_back({G::kPages + n, digits, digits});
            all.push_back({G::kNumbers + n, u"#" + digits, u"第" + digits});
        }
        // Returning the named local into the static moves or elides it, so the list is not copied
        // again.
        return all;
    }();
    return texts;
}

// Each call scans the list from its start and stops at the first entry whose id matches, so the
// cost grows with the list's length.
std::u16string SampleTextOf(uint32_t id, uint32_t language) {
    for (const SampleText& t : SampleTexts())
        if (t.id == id) return language == kSampleChinese ? t.chinese : t.english;
    // An id missing from the list gives an empty string, which a caller cannot tell apart from an
    // entry whose text is empty.
    return {};
}

TextTableFile SampleStringTable() {
    TextTableFile file;
    // The language numbers and each entry's pair of texts share one order, English then Chinese. A
    // text's position in an entry therefore matches its language's position here, and reordering
    // one without the other would swap the languages.
    file.languages = {kSampleEnglish, kSampleChinese};
    // Entries keep the list's order, duplicates included; nothing is sorted or merged.
    for (const SampleText& t : SampleTexts()) file.entries.push_back({t.id, {t.english, t.chinese}});
    return file;
}

} // namespace datagen
