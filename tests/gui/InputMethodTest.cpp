/*
 * Exercises the phonetic composer CMVL_InputMethod end to end. Setup writes a table of the datagen
 * phonetic letters plus three keys into a temporary folder, loads it through a file locator, and
 * binds the composer to a window with a key box and a candidate box. Characters typed into a text
 * box pass through the composer, which shows the key in full-width letters, lists candidates eight
 * to a page and writes a chosen one into the box. Tests compare the boxes' text with the
 * composer's key, page and candidate count, and check that the handler and composer agree on
 * whether a composition is running.
 */
#include "gui/InputMethod.h"

#include "Engine/core/FileLocator.h"
#include "gui/GUIEventHandler.h"
#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"
#include "tests/gui/GUITestObjects.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/PhoneticTableWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "ma" has the 11 candidates U+4E00 to U+4E0A, "man" 2, "mo" 1.
std::u16string Ma() {
    std::u16string ma;
    // Stops before U+4E0B, so the string holds 11 units.
    for (char16_t c = 0x4E00; c < 0x4E0B; ++c) ma += c;
    return ma;
}

CGUITextBox* Box(CGUIObject& parent, uint32_t id, float top, int32_t maxLength) {
    auto* box = new CGUITextBox;
    box->InitFromProject(nullptr, Rect(0, top, 499, top + 19));
    // Texture coordinates are the box's pixel rectangle divided by 511.
    const float area[8] = {0, 0, 499.0f / 511, 0, 499.0f / 511, 19.0f / 511, 0, 19.0f / 511};
    box->SetTexCoords(area);
    box->SetCharSize(10);
    box->SetMaxLength(maxLength);
    box->SetEditable(1);
    box->SetEventId(id);
    box->SetParent(&parent);
    parent.GetChildList().Append(box);
    return box;
}

// A composer window (900) with its key box (901) and candidate box (902), a text box (10) and a scrolling
// text box (11), all under one root; the composer is on, with a table from the file locator.
struct Composer : ::testing::Test {
    void SetUp() override {
        root.SetContainer(1);
        auto* window = new CGUIObject(CGUIObject::kTypeBase, nullptr, Rect(0, 100, 499, 159));
        window->SetEventId(900);
        root.GetChildList().Append(window);
        keyBox = Box(*window, 901, 100, 20);
        candidateBox = Box(*window, 902, 120, 100);
        target = Box(root, 10, 0, 20);
        scroll = new CGUIScrollTextBox;
        scroll->InitFromProject(nullptr, Rect(0, 40, 499, 59));
        scroll->SetEventId(11);
        const float area[8] = {0, 40.0f / 511, 499.0f / 511, 40.0f / 511, 499.0f / 511, 59.0f / 511, 0, 59.0f / 511};
        scroll->GetTextBox().SetTexCoords(area);
        scroll->GetTextBox().SetCharSize(10);
        scroll->GetTextBox().SetMaxLines(1);
        root.GetChildList().Append(scroll);
        auto* other = new CGUIObject(CGUIObject::kTypeBase, nullptr, Rect(0, 200, 9, 209));
        other->SetEventId(12);
        root.GetChildList().Append(other);
        handler.AttachRoot(&root);

        auto entries = datagen::PhoneticLetters();
        entries.push_back({"mo", u"\u6478"});
        entries.push_back({"ma", Ma()});
        entries.push_back({"man", u"\u6162\u6EE1"});
        folder.Write("pysimp.bin", datagen::PhoneticTableBytes(entries));
        CZPH_FileLocator locator;
        locator.AddSearchDir(folder.Path().c_str());
        ASSERT_TRUE(composer.LoadTable("pysimp.bin", locator, nullptr));
        handler.SetInputMethod(&composer);
        // Ids of the composer window, key box and candidate box built above.
        composer.BindBoxes(900, 901, 902);
        composer.SetOn(1);
    }
    void Type(const std::u16string& keys) {
        for (char16_t c : keys) target->InputChar(c);
    }
    std::u16string Candidates() { return candidateBox->GetText(); }

    TempFolder folder;
    RecordingHandler handler;
    CGUIObject root{CGUIObject::kTypeBase};
    CMVL_InputMethod composer;
    CGUITextBox* keyBox = nullptr;
    CGUITextBox* candidateBox = nullptr;
    CGUITextBox* target = nullptr;
    CGUIScrollTextBox* scroll = nullptr;
};

// Page text: "<" on later pages, "n.X " for each candidate, ">" when more follow.
std::u16string Page(const std::u16string& all, int page) {
    // Page 1 of 13 candidates is "<", then candidates 9 to 13 labelled 1 to 5, with no ">" because
    // 8 + 8 = 16 is not below 13.
    std::u16string s = page > 0 ? u"<" : u"";
    const size_t first = static_cast<size_t>(page) * 8;
    for (size_t i = first; i < all.size() && i < first + 8; ++i)
        s += std::u16string(1, static_cast<char16_t>(u'1' + (i - first))) + u"." + all[i] + u" ";
    if (first + 8 < all.size()) s += u">";
    return s;
}

} // namespace

TEST_F(Composer, PagesElevenCandidatesEightAtATime) {
    const std::u16string all = Ma() + u"\u6162\u6EE1";
    Type(u"ma");
    // Key letters show as full-width forms: U+FF4D and U+FF41 for m and a.
    EXPECT_EQ(keyBox->GetText(), u"\uFF4D\uFF41");
    // 13 candidates: the 11 of "ma" and the 2 of "man", whose key starts with ma.
    EXPECT_EQ(composer.GetCandidateCount(), 13);
    EXPECT_EQ(Candidates(), Page(all, 0));
    Type(u".");
    EXPECT_EQ(composer.GetPage(), 1);
    EXPECT_EQ(Candidates(), Page(all, 1));
    // ">" on the last page and "," on the first leave the page where it is, and no paging key
    // reaches the target box.
    Type(u">");
    EXPECT_EQ(composer.GetPage(), 1);
    Type(u"<");
    EXPECT_EQ(Candidates(), Page(all, 0));
    Type(u",");
    EXPECT_EQ(composer.GetPage(), 0);
    EXPECT_EQ(target->GetText(), u"");

    composer.SetMode(0, PhoneticTable::kExact);
    Type(u"ma.");
    // Exact mode drops the "man" candidates, so page 1 starts at the ninth candidate, U+4E08,
    // labelled 1.
    EXPECT_EQ(composer.GetCandidateCount(), 11);
    EXPECT_EQ(Candidates(), Page(Ma(), 1));
    EXPECT_EQ(Candidates().substr(0, 9), u"<1.\u4E08 2.\u4E09 ");
}

TEST_F(Composer, KeysAndChoices) {
    // A key holds six letters at most. Digits choose by label on the current page: ma3 gives
    // U+4E02, and ma.2 gives U+4E09 from page 2. 0, 9 or a label beyond the page choose nothing. A
    // character the composer does not use goes to the box and leaves any key in place.
    const struct {
        const char* what;
        std::u16string typed;
        std::u16string text;       // what the target box holds after
        std::u16string key;        // the key left composing
    } cases[] = {
        {"a seventh letter is ignored", u"mamama" u"n", u"", u"mamama"},
        {"capitals are letters", u"MO", u"", u"mo"},
        {"the space bar chooses the first", u"mo ", u"\u6478", u""},
        {"a digit chooses on the page", u"ma3", u"\u4E02", u""},
        {"on the second page", u"ma.2", u"\u4E09", u""},
        {"2 on a page with one candidate does nothing", u"mo2", u"", u"mo"},
        {"0 and 9 choose nothing", u"ma09", u"", u"ma"},
        {"a key matching nothing", u"mu ", u"", u"mu"},
        {"typed directly without a key", u"1 ,.", u"1 ,.", u""},
        {"a character that is not the composer's with a key", u"ma!", u"!", u"ma"},
        {"a character that is not the composer's without a key", u"!", u"!", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cancel and Clear reset the key and the box, so each case starts fresh.
        composer.Cancel();
        target->Clear();
        Type(c.typed);
        EXPECT_EQ(target->GetText(), c.text);
        EXPECT_EQ(composer.GetKey(), c.key);
    }
}

TEST_F(Composer, BackspaceTakesBackLettersFirst) {
    Type(u"man");
    EXPECT_EQ(composer.GetCandidateCount(), 2);
    // Backspace removes the last key letter before touching any text, and the shorter key ma
    // brings back all 13 candidates.
    target->Backspace();
    EXPECT_EQ(composer.GetKey(), u"ma");
    EXPECT_EQ(composer.GetCandidateCount(), 13);
    target->Backspace();
    target->Backspace();
    EXPECT_EQ(composer.IsComposing(), 0);
    EXPECT_EQ(handler.IsComposing(), 0);
    EXPECT_EQ(keyBox->GetText(), u"");
    EXPECT_EQ(Candidates(), u"");
    target->AppendText(u"xy", 2);
    // With no key left, Backspace edits the target box again.
    target->Backspace();
    EXPECT_EQ(target->GetText(), u"x");
}

TEST_F(Composer, ChoosesIntoAScrollingTextBoxAndBringsItsWindowToTheFront) {
    EXPECT_NE(root.GetChildList().Tail()->object->GetEventId(), 900u);
    // Choosing into a scrolling text box writes into its inner text box and moves window 900 to
    // the end of the root's list.
    for (char16_t c : std::u16string(u"ma1")) composer.OnKey(c, scroll);
    EXPECT_EQ(scroll->GetTextBox().GetText(), u"\u4E00");
    EXPECT_EQ(root.GetChildList().Tail()->object->GetEventId(), 900u);
    auto* plain = root.FindById(12);
    // Object 12 is not a text box, so its keys start no composition.
    for (char16_t c : std::u16string(u"ma1")) composer.OnKey(c, plain);
    EXPECT_EQ(composer.IsComposing(), 0);
    EXPECT_EQ(handler.IsComposing(), 0);
    composer.OnKey(u'm', target);
    EXPECT_EQ(handler.IsComposing(), 1);
    // Cancelling through the handler clears the composer's key too.
    handler.CancelComposition();
    EXPECT_EQ(composer.GetKey(), u"");
}

TEST_F(Composer, SwitchedOffOrWithoutATableTypesDirectly) {
    composer.SetOn(0);
    Type(u"ma1");
    EXPECT_EQ(target->GetText(), u"ma1");
    composer.SetOn(1);
    composer.FreeTable();
    target->Clear();
    // Without a table, letters still build the key but there are no candidates, so the digit 1
    // chooses nothing and the box stays empty.
    Type(u"ma1");
    EXPECT_EQ(target->GetText(), u"");
    EXPECT_EQ(composer.GetKey(), u"ma");
    EXPECT_EQ(composer.GetCandidateCount(), 0);
}
