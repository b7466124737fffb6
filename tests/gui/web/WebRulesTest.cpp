#include "gui/WebFormData.h"
#include "gui/WebWindowRules.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(WebFormData, DecodesTheQueryOfAnInterceptedAddress) {
    const struct {
        const char* address;
        WebFormData pairs;
    } cases[] = {
        {"file:///p.htm?a=1+2&b=%41", {{"a", "1 2"}, {"b", "A"}}},
        {"http://h/x?Name=%e4%00z", {{"Name", "\xe4%z"}}},
        {"http://h/x?a=%4&b=%zz", {{"a", "%4"}, {"b", "%zz"}}},
        {"http://h/x?a=1&=2&c=3", {{"a", "1"}}},               // an empty name ends the list
        {"http://h/x?a&b=1", {{"a&b", "1"}}},                  // a name runs to its "="
        {"http://h/x?a=1?b=2", {{"a", "1?b=2"}}},
        {"http://h/x", {}},
        {"http://h/x?", {}},
        {"http://h/x?novalue", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(DecodeFormData(c.address), c.pairs);
    }
    EXPECT_EQ(DecodeFormData(nullptr), WebFormData{});
}

TEST(WebWindowRules, HelpLinksOpenOnlyFilesInsideTheHelpFolder) {
    TempFolder root;
    root.Write("help/eng/toc.htm", "toc");
    root.Write("help/BM/toc.htm", "toc");
    root.Write("help/eng/q?#.htm", "named with a question mark and a hash");
    root.Write("helpx/toc.htm", "beside");
    root.Write("outside.htm", "outside");
    std::filesystem::create_symlink(root.Unix("outside.htm"), root.Unix("help/eng/link.htm"));
    std::filesystem::create_symlink(root.Unix("help/BM"), root.Unix("help/eng/bm"));
    const std::string help = ResolvedFolder(root.Unix("help").c_str());
    ASSERT_FALSE(help.empty());
    const std::string file = "file://" + root.Path();
    const struct {
        std::string address;
        bool opens;
    } cases[] = {
        {file + "/help/eng/toc.htm", true},
        {"file://localhost" + root.Path() + "/help/eng/toc.htm", true},
        {file + "/help/eng/../BM/toc.htm", true},
        {file + "/help/eng/bm/toc.htm", true},                // a link that stays inside
        {file + "/help/eng/../../outside.htm", false},
        {file + "/help/eng/link.htm", false},                 // a link out
        {file + "/helpx/toc.htm", false},                     // the folder's name is only a prefix
        {file + "/help/eng/missing.htm", false},
        {file + "/help/eng/toc.htm#part", true},              // an anchor or a query names no file
        {file + "/help/eng/toc.htm?topic=2", true},
        {file + "/help/eng/toc.htm?topic=2#part", true},
        {file + "/help/eng/q%3F%23.htm", true},               // escaped, they belong to the name
        {file + "/help/eng/link.htm#part", false},
        {file + "/help/eng/../../outside.htm?x=1", false},
        {file + "/help/eng/missing.htm#toc.htm", false},
        {"file://host" + root.Path() + "/help/eng/toc.htm", false},
        {"http://example.invalid/help.htm", false},
        {root.Unix("help/eng/toc.htm"), false},               // a path is no address
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(IsHelpAddress(c.address.c_str(), help), c.opens);
    }
    EXPECT_FALSE(IsHelpAddress((file + "/help/eng/toc.htm").c_str(), ""));
    EXPECT_EQ(ResolvedFolder(root.Unix("missing").c_str()), "");
}

TEST(WebWindowRules, ForumLinksStayUnderTheForumFolderOfItsHost) {
    const std::string base = "http://forum.example:8080/ingameforum/";
    const struct {
        const char* address;
        bool opens;
    } cases[] = {
        {"http://forum.example:8080/ingameforum/topic.php?t=1", true},
        {"http://FORUM.Example:8080/ingameforum/x", true},
        {"HTTP://forum.example:8080/ingameforum/./x", true},
        {"http://forum.example:8080/ingameforum/", true},
        {"https://forum.example:8080/ingameforum/x", false},
        {"ftp://forum.example:8080/ingameforum/x", false},
        {"http://other.example:8080/ingameforum/x", false},
        {"http://forum.example.other:8080/ingameforum/x", false},
        {"http://forum.example:8080@other.example/ingameforum/x", false},
        {"http://forum.example:8081/ingameforum/x", false},
        {"http://forum.example/ingameforum/x", false},
        {"http://forum.example:8080/ingameforum/../x", false},
        {"http://forum.example:8080/ingameforum/%2e%2e/x", false},
        {"http://forum.example:8080/ingameforum/..%2fx", false},
        {"http://forum.example:8080/x?/ingameforum/", false},
        {"http://forum.example:8080/x#/ingameforum/", false},
        {"http://forum.example:8080/ingameforum", false},
        {"http://forum.example:8080/ingameforumx/", false},
        {"forum.example:8080/ingameforum/x", false},
        {"/ingameforum/x", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(IsForumAddress(c.address, base), c.opens);
    }
    EXPECT_TRUE(IsForumAddress("http://forum.example:80/ingameforum/x", "http://forum.example/ingameforum/"));
}
