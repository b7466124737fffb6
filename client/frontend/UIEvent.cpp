/*
 * Implements the controller's object lookup and its text, value, visibility, tooltip, geometry and
 * icon-slot operations. Every operation finds its target by event id through FindObject, which
 * first checks a 256-bucket, ten-way cache keyed by the id's low byte and stamped with tick
 * counts, then falls back to the handler's tree search and caches what that finds. FindTyped also
 * requires the object's type code to match before casting, so a missing object or one of another
 * type makes a setter return with no effect and a getter return -1 or 0. Tooltip changes depend on
 * m_tooltipsEnabled, which changes only while a root is attached. AttachRoot empties the cache and
 * the highlights before the new tree goes in.
 */
#include "client/frontend/UIEvent.h"

#include "client/app/MVL_Game.h"
#include "diag/MVL_PerfMonitor.h"
#include "Engine/core/MathLib.h"
#include "gui/GUIButton.h"
#include "gui/GUIGauge.h"
#include "gui/GUIIconSlot.h"
#include "gui/GUIIconTable.h"
#include "gui/GUIScrollBar.h"
#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"
#include "platform/core/Clock.h"
#include "platform/core/DebugOutput.h"

#include <algorithm>
#include <cstdio>

namespace {

// Type codes that FindTyped compares with GetType. The vertical and horizontal scroll bars and
// gauges are told apart only by these codes, which the callers pick with their vertical flag.
constexpr int32_t kTypeCheckBox = 2;
constexpr int32_t kTypeScrollBar = 4;
constexpr int32_t kTypeHScrollBar = 5;
constexpr int32_t kTypeGauge = 6;
constexpr int32_t kTypeHGauge = 7;

// The boxes the player types into; while one of them is active, keys are text, not commands.
constexpr uint32_t kEntryBoxes[] = {106, 772, 821, 824, 912, 946};

// One pair: the text id that SetTooltipTextId formats, and the event id of the object that gets
// it.
struct DefaultTooltip {
    uint32_t textId;
    uint32_t object;
};

// The game project's tooltips, in the order they are given (object 7 twice, as the game has it).
constexpr DefaultTooltip kDefaultTooltips[] = {
    {530, 334}, {531, 335}, {171, 333}, {1391, 3}, {1392, 5}, {1393, 4}, {1396, 67}, {1396, 77}, {1396, 1040},
    {1396, 1059}, {1396, 666}, {1396, 110}, {1396, 167}, {1396, 250}, {1396, 290}, {1396, 429}, {1396, 382},
    {1396, 476}, {1396, 523}, {1396, 140}, {1396, 101}, {1396, 619}, {1396, 193}, {1396, 237}, {1396, 215},
    {1396, 1124}, {1396, 644}, {1396, 340}, {1396, 179}, {1396, 38}, {1396, 655}, {1396, 633}, {1396, 7},
    {1396, 698}, {1396, 7}, {1396, 2}, {1396, 753}, {1396, 742}, {1396, 764}, {1396, 770}, {1396, 803},
    {1396, 825}, {1396, 872}, {1396, 883}, {1396, 877}, {1396, 902}, {1396, 919}, {1396, 932}, {1396, 941},
    {1396, 952}, {1396, 1029}, {1396, 1109}, {1396, 1150}, {1396, 1153}, {1396, 1163}, {1397, 50}, {1531, 51},
    {1535, 52}, {1540, 53}, {1546, 888}, {1546, 882}, {1546, 887}, {1549, 44}, {1552, 74}, {1552, 1041},
    {1552, 1060}, {1553, 73}, {1553, 1042}, {1553, 1061}, {1554, 72}, {1554, 1043}, {1554, 1062}, {1555, 79},
    {1555, 1044}, {1555, 1063}, {2611, 81}, {2611, 1045}, {2611, 1064}, {2612, 82}, {2612, 1046}, {2612, 1065},
    {1556, 80}, {1556, 1052}, {1556, 1071}, {1559, 54}, {1560, 40}, {1561, 39}, {1562, 41}, {1568, 329},
    {1569, 187}, {1569, 611}, {1569, 650}, {1569, 662}, {1569, 640}, {1569, 734}, {1569, 756}, {1569, 745},
    {1569, 767}, {1569, 926}, {1569, 933}, {1569, 944}, {1574, 155}, {1577, 434}, {1577, 439}, {1577, 444},
    {1577, 449}, {1577, 454}, {1577, 465}, {1577, 470}, {1578, 389}, {1578, 394}, {1578, 399}, {1578, 404},
    {1578, 409}, {1578, 418}, {1578, 423}, {1579, 625}, {1580, 631}, {1581, 624}, {1582, 8}, {1583, 9}, {1584, 10},
    {1563, 11},
};

// Counts up to count units or up to the first 0, whichever comes first; a null text gives 0.
// Example: "ab\0c" with count 4 gives 2.
int32_t TextLength(const char16_t* text, int32_t count) {
    int32_t n = 0;
    if (text)
        while (n < count && text[n] != 0) ++n;
    return n;
}

} // namespace

// The cursor offset is half the cursor size on both axes. The label slots are prepared before any
// label call can use them.
CMVL_UIEvent::CMVL_UIEvent() {
    SetCursorSize(kCursorSize);
    SetCursorOffset(kCursorOffset, kCursorOffset);
    PrepareLabels();
}

// ---- lookup ------------------------------------------------------------------------------------------------

CGUIObject* CMVL_UIEvent::FindObject(uint32_t id) {
    // The tree search is timed too, since End comes after it; End's last argument is 1 for a cache
    // hit and 0 for a tree search.
    g_PerfMonitor.Begin(CMVL_PerfMonitor::kUIObjectAccess);
    if (CGUIObject* cached = LookupCachedObject(id)) {
        g_PerfMonitor.End(CMVL_PerfMonitor::kUIObjectAccess, 1);
        return cached;
    }
    CGUIObject* object = CGUIEventHandler::FindObject(id);
    g_PerfMonitor.End(CMVL_PerfMonitor::kUIObjectAccess, 0);
    // Only found objects are cached, so an id that is absent is searched in the tree on every
    // call.
    if (object) CacheObject(object);
    return object;
}

CGUIObject* CMVL_UIEvent::LookupCachedObject(uint32_t id) {
    // Ids that share a low byte share a bucket, e.g. 5 and 261 both use bucket 5 and compete for
    // its ten entries. A hit refreshes the entry's tick so it is evicted last.
    CacheBucket& bucket = m_cache[id & 0xFF];
    for (int32_t i = 0; i < kCacheWays; ++i)
        if (bucket.ids[i] == id) {
            bucket.ticks[i] = plat::GetTickCount();
            return bucket.objects[i];   // a free entry matched by id 0 holds none
        }
    return nullptr;
}

void CMVL_UIEvent::CacheObject(CGUIObject* object) {
    const uint32_t id = object->GetEventId();
    CacheBucket& bucket = m_cache[id & 0xFF];
    // Replacement order: the first free entry (id 0 or tick 0) is taken at once; otherwise the
    // entry with the smallest tick is taken. Example: a full bucket with ticks {500, 300, 300,
    // ...} and none lower picks entry 1.
    int32_t chosen = 0;
    for (int32_t i = 0; i < kCacheWays; ++i) {
        if (bucket.ids[i] == 0 || bucket.ticks[i] == 0) {
            chosen = i;
            break;
        }
        if (bucket.ticks[i] < bucket.ticks[chosen]) chosen = i;   // of equal ticks the lowest entry stays chosen
    }
    bucket.ids[chosen] = id;
    bucket.ticks[chosen] = plat::GetTickCount();
    bucket.objects[chosen] = object;
}

// Value-initialisation zeroes every id, tick and pointer, so every entry becomes free.
void CMVL_UIEvent::ClearObjectCache() { m_cache = {}; }

void CMVL_UIEvent::Relayout() {
    if (CGUIObject* root = GetRoot()) root->SetQuad(nullptr, 0);
}

void CMVL_UIEvent::AttachRoot(CGUIObject* root) {
    ClearObjectCache();
    m_highlights = {};
    m_highlightCount = 0;
    CGUIEventHandler::AttachRoot(root);
}

template <class T>
T* CMVL_UIEvent::FindTyped(uint32_t id, int32_t type) {
    // A type mismatch gives null even where the cast would succeed; the cast also gives null when
    // the code matches but the class does not.
    CGUIObject* o = FindObject(id);
    return o && o->GetType() == type ? dynamic_cast<T*>(o) : nullptr;
}

CGUITextBox* CMVL_UIEvent::FindAnyTextBox(uint32_t id, int32_t scrolling) {
    // Scrolling 0 finds only a plain box; otherwise only a scrolling box's inner box. The same id
    // with the wrong flag finds nothing.
    if (!scrolling) return FindTyped<CGUITextBox>(id, CGUIObject::kTypeTextBox);
    auto* box = FindTyped<CGUIScrollTextBox>(id, CGUIObject::kTypeScrollTextBox);
    return box ? &box->GetTextBox() : nullptr;
}

// ---- text --------------------------------------------------------------------------------------------------

void CMVL_UIEvent::SetObjectText(uint32_t id, int32_t scrolling, const char16_t* text, int32_t count,
                                 uint32_t colour, int32_t clear, int32_t tag, int32_t noLineEnd) {
    // An embedded 0 shortens the text, because n stops at it.
    const int32_t n = TextLength(text, count);
    if (scrolling) {
        auto* box = FindTyped<CGUIScrollTextBox>(id, CGUIObject::kTypeScrollTextBox);
        if (!box) return;
        CGUITextBox& inner = box->GetTextBox();
        // Clearing comes before the empty-text return, so an empty text with clear set still
        // empties the box.
        if (clear) inner.Clear();
        if (n == 0) return;
        if (colour != kKeepColour) inner.SetTextColour(colour);
        // A tagged line goes through the scrolling box as a whole line and never gets the extra
        // NewLine; untagged text ends its line unless noLineEnd is set.
        if (tag) {
            box->AppendLine(text, n, tag);
        } else {
            inner.AppendText(text, n);
        }
        if (colour != kKeepColour) inner.ResetTextColour();
        if (tag) return;
        if (!noLineEnd) inner.NewLine();
        return;
    }
    CGUITextBox* box = FindTyped<CGUITextBox>(id, CGUIObject::kTypeTextBox);
    if (!box) return;
    if (clear) box->Clear();
    // The plain box's tooltip is dropped on every call, even for empty text, so a full-text
    // tooltip never outlives the text it showed.
    box->ClearTooltip();
    if (n == 0) return;
    if (colour != kKeepColour) box->SetTextColour(colour);
    box->AppendText(text, n);
    if (colour != kKeepColour) box->ResetTextColour();
    if (!noLineEnd) box->NewLine();
    // Only a cut text, with tooltips enabled, becomes the tooltip, and only up to 1024 units of
    // it.
    if (m_tooltipsEnabled && box->IsTruncated()) box->SetTooltipText(text, std::min(n, kMaxTooltipText));
}

void CMVL_UIEvent::SetObjectTextA(uint32_t id, int32_t scrolling, const char* text, int32_t count,
                                  uint32_t colour, int32_t clear, int32_t tag, int32_t noLineEnd) {
    char16_t wide[kMaxNarrowText];
    // The count is held to 0-256 so the stack buffer is never overrun; a null text gives 0 units,
    // which still applies clear and the tooltip drop.
    const int32_t n = text ? std::clamp(count, 0, kMaxNarrowText) : 0;
    // Each byte widens to its unsigned value, so 0xE9 becomes U+00E9 rather than a negative unit.
    for (int32_t i = 0; i < n; ++i) wide[i] = static_cast<uint8_t>(text[i]);
    SetObjectText(id, scrolling, wide, n, colour, clear, tag, noLineEnd);
}

int32_t CMVL_UIEvent::GetObjectText(uint32_t id, int32_t scrolling, char16_t* buffer, int32_t size) {
    CGUITextBox* box = FindAnyTextBox(id, scrolling);
    if (!box) return -1;
    const std::u16string& text = box->GetText();
    // A negative size counts as 0, no terminator is written, and the buffer must hold size units.
    // Example: a 10-unit text with size 4 copies 4 units and returns 4.
    const int32_t n = std::clamp(static_cast<int32_t>(text.size()), 0, std::max(size, 0));
    std::copy_n(text.begin(), n, buffer);
    return n;
}

void CMVL_UIEvent::GetObjectTextA(uint32_t id, int32_t scrolling, char* buffer, int32_t size) {
    if (size <= 0) return;   // no room even for the terminator
    CGUITextBox* box = FindAnyTextBox(id, scrolling);
    if (!box) return;
    const std::u16string& text = box->GetText();
    int32_t n = 0;
    // The loop stops at size - 1, at the end of the text or at an embedded 0. Each unit keeps only
    // its low byte, so U+0141 becomes 0x41; the terminator goes at buffer[n].
    while (n < size - 1 && n < static_cast<int32_t>(text.size()) && text[static_cast<size_t>(n)] != 0) {
        buffer[n] = static_cast<char>(text[static_cast<size_t>(n)] & 0xFF);
        ++n;
    }
    buffer[n] = 0;
}

void CMVL_UIEvent::SetTextBoxPos(uint32_t id, int32_t scrolling, int32_t line) {
    // Lines are 1-based.
    if (line <= 0) {
        plat::OutputDebugStringA("CMVL_UIEvent::SetTextBoxPos() - iPos must be > 0\n");
        return;
    }
    if (scrolling) {
        auto* box = FindTyped<CGUIScrollTextBox>(id, CGUIObject::kTypeScrollTextBox);
        // A scrolling box without a scroll bar, or with fewer lines than requested, is left
        // unchanged; the plain box also needs line <= its line count.
        if (!box || !box->GetScrollBar() || box->GetTextBox().GetLineCount() < line) return;
        box->GetTextBox().SetFirstLine(line);
        FollowFirstLine(*box);
        return;
    }
    CGUITextBox* box = FindTyped<CGUITextBox>(id, CGUIObject::kTypeTextBox);
    if (box && box->GetLineCount() >= line) box->SetFirstLine(line);
}

void CMVL_UIEvent::FollowFirstLine(CGUIScrollTextBox& box) {
    // Unnotified: the bar stops at its maximum, and its notice would pull a later first line back to it.
    if (CGUIScrollBar* bar = box.GetScrollBar()) bar->SetPos(box.GetTextBox().GetFirstLine() - 1, 0);
}

void CMVL_UIEvent::ScrollTextBox(uint32_t id, int32_t delta) {
    auto* box = FindTyped<CGUIScrollTextBox>(id, CGUIObject::kTypeScrollTextBox);
    if (!box || delta == 0) return;
    CGUITextBox& inner = box->GetTextBox();
    const int64_t line = static_cast<int64_t>(inner.GetFirstLine()) + delta;
    const auto first = static_cast<int32_t>(std::clamp<int64_t>(line, 1, inner.GetLineCount()));
    inner.SetFirstLine(first);
    FollowFirstLine(*box);
}

void CMVL_UIEvent::TypeCharacter(uint32_t id, int32_t scrolling, char16_t ch, int32_t clear) {
    CGUITextBox* box = FindAnyTextBox(id, scrolling);
    if (!box) return;
    if (clear) box->Clear();
    box->InputChar(ch);
}

void CMVL_UIEvent::AppendTextIcon(uint32_t id, int32_t scrolling, int32_t icon, int32_t clear, int32_t noLineEnd) {
    CGUITextBox* box = FindAnyTextBox(id, scrolling);
    if (!box) return;
    if (clear) box->Clear();
    // Clear is applied even for icon 0. Icons are 1-based, so icon n appends group n - 1.
    if (icon == 0) return;
    box->AppendIcon(icon - 1);
    if (!noLineEnd) box->NewLine();
}

void CMVL_UIEvent::AddScrollTextLine(uint32_t id, const char16_t* text, int32_t length, uint32_t colour, int32_t tag,
                                     int32_t clear, int32_t lineEnd) {
    auto* box = FindTyped<CGUIScrollTextBox>(id, CGUIObject::kTypeScrollTextBox);
    if (!box) return;
    CGUITextBox& inner = box->GetTextBox();
    if (clear) inner.Clear();
    // Unlike SetObjectText, the colour is always applied (kKeepColour gets no special case) and
    // length is used as given, not cut at a 0. lineEnd affects only untagged text.
    inner.SetTextColour(colour);
    if (tag) {
        box->AppendLine(text, length, tag);
    } else {
        inner.AppendText(text, length);
        if (lineEnd) inner.NewLine();
    }
    inner.ResetTextColour();
}

void CMVL_UIEvent::SetTextTag(uint32_t id, int32_t tag) {
    auto* box = FindTyped<CGUIScrollTextBox>(id, CGUIObject::kTypeScrollTextBox);
    // Tag 0 is ignored; ClearTextTag removes a tag.
    if (box && tag != 0) box->GetTextBox().SetTextTag(tag);
}

void CMVL_UIEvent::ClearTextTag(uint32_t id) {
    if (auto* box = FindTyped<CGUIScrollTextBox>(id, CGUIObject::kTypeScrollTextBox)) box->GetTextBox().ClearTextTag();
}

// ---- values ------------------------------------------------------------------------------------------------

void CMVL_UIEvent::SetScrollBarPos(uint32_t id, int32_t vertical, int32_t position) {
    auto* bar = FindTyped<CGUIRangeBar>(id, vertical ? kTypeScrollBar : kTypeHScrollBar);
    // The position is held to [min, max(min, max)], so a bar whose max is below its min is pinned
    // to min. Example: min 0, max 10, position 15 gives 10.
    if (bar) bar->SetPos(std::clamp(position, bar->GetMin(), std::max(bar->GetMin(), bar->GetMax())), 0);
}

void CMVL_UIEvent::SetGaugeValue(uint32_t id, int32_t vertical, int32_t value) {
    auto* gauge = FindTyped<CGUIGauge>(id, vertical ? kTypeGauge : kTypeHGauge);
    if (gauge) gauge->SetValue(std::clamp(value, gauge->GetMin(), std::max(gauge->GetMin(), gauge->GetMax())));
}

int32_t CMVL_UIEvent::GetGaugeValue(uint32_t id, int32_t vertical) {
    auto* gauge = FindTyped<CGUIGauge>(id, vertical ? kTypeGauge : kTypeHGauge);
    // -1 when no gauge of that orientation has the id.
    return gauge ? gauge->GetValue() : -1;
}

void CMVL_UIEvent::SetCheckBox(uint32_t id, int32_t state) {
    if (auto* box = FindTyped<CGUICheckBox>(id, kTypeCheckBox)) box->SetChecked(state);
}

int32_t CMVL_UIEvent::GetCheckBox(uint32_t id) {
    auto* box = FindTyped<CGUICheckBox>(id, kTypeCheckBox);
    // A missing check box reads as unchecked.
    return box ? box->IsChecked() : 0;
}

// ---- visibility, tooltips, geometry ------------------------------------------------------------------------

void CMVL_UIEvent::SetObjectShown(uint32_t id, int32_t shown) {
    if (CGUIObject* o = FindObject(id)) o->Show(shown);
}

void CMVL_UIEvent::SetObjectEnabled(uint32_t id, int32_t enabled) {
    if (CGUIObject* o = FindObject(id)) o->SetEnabled(enabled);
}

void CMVL_UIEvent::ShowEnabled(uint32_t id, int32_t shown) {
    if (CGUIObject* o = FindObject(id)) ShowEnabled(*o, shown);
}

void CMVL_UIEvent::ShowEnabled(CGUIObject& object, int32_t shown) {
    object.Show(shown);
    object.SetEnabled(shown);
}

void CMVL_UIEvent::SetObjectTooltip(uint32_t id, const char16_t* text, int32_t length) {
    if (!m_tooltipsEnabled) return;
    CGUIObject* o = FindObject(id);
    if (!o) return;
    o->ClearTooltip();
    // The tooltip is cleared first, so zero length or a null text just removes it.
    if (length > 0 && text) o->SetTooltipText(text, length);
}

void CMVL_UIEvent::SetTooltipTextId(uint32_t id, uint32_t textId) {
    if (!m_owner) return;
    char16_t text[CMVL_TextTable::kTextCapacity];
    // The text is formatted with no values, before the enabled check. A result of 0 or -1 leaves
    // the object with its tooltip cleared and no new one.
    const int32_t n = m_owner->m_textTable.Format(textId, text, CMVL_TextTable::kTextCapacity, 0);
    if (!m_tooltipsEnabled) return;
    CGUIObject* o = FindObject(id);
    if (!o) return;
    o->ClearTooltip();
    if (n > 0) o->SetTooltipText(text, n);
}

void CMVL_UIEvent::SetDefaultTooltips() {
    // Each pair goes through SetTooltipTextId in table order, so with tooltips disabled every text
    // is still formatted but none is set.
    for (const DefaultTooltip& t : kDefaultTooltips) SetTooltipTextId(t.object, t.textId);
}

void CMVL_UIEvent::SetTooltipsEnabled(int32_t on) {
    // Without a root the flag keeps its old value.
    if (GetRoot()) m_tooltipsEnabled = on;
}

void CMVL_UIEvent::SetTooltipDelay(uint32_t milliseconds) {
    // Milliseconds become seconds: 1500 gives 1.5f.
    if (CGUIObject* root = GetRoot()) root->SetTooltipDelay(static_cast<float>(milliseconds) * 0.001f);
}

int32_t CMVL_UIEvent::GetObjectRect(uint32_t id, MVL_UIRect& out) {
    CGUIObject* o = FindObject(id);
    if (!o) return 0;
    const GUIRect r = o->GetRect();
    // x, y, width and height become left, top, right and bottom: {10, 20, 100, 50} gives {10, 20,
    // 110, 70}. out is untouched when 0 is returned.
    out = {r.x, r.y, r.x + r.width, r.y + r.height};
    return 1;
}

void CMVL_UIEvent::SetObjectExternalTexture(uint32_t id, DrawDesc* record) {
    if (CGUIObject* o = FindObject(id)) o->SetDrawRecord(record);
}

void CMVL_UIEvent::RotateGUIObject(uint32_t id, float angle, int32_t negate) {
    CGUIObject* o = FindObject(id);
    if (!o) return;
    // A non-see-through object only draws the warning; the rotation is still applied.
    if (!o->IsSeeThrough()) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "CMVL_UIEvent::RotateGUIObject() - Warning! Rotating non-see-through object ID %u may cause problems!\n",
                      id);
        plat::OutputDebugStringA(line);
    }
    Matrix4 rotation;
    // A turn about the z axis only, negated when negate is set.
    rotation.RotationEuler(0, 0, negate ? -angle : angle);
    GUIQuad quad = o->GetVertices();
    // The centre is the mean of the four vertices. Offsets from it are rotated and added back, so
    // the quad turns in place. The current vertices are read each time, so repeated calls add
    // their angles.
    Vector3 centre(0, 0, 0);
    for (const GUIVertex& v : quad) {
        centre.x += v.x * 0.25f;
        centre.y += v.y * 0.25f;
        centre.z += v.z * 0.25f;
    }
    for (GUIVertex& v : quad) {
        Vector3 offset(v.x - centre.x, v.y - centre.y, v.z - centre.z);
        Vector3TransformNormal(offset, rotation, offset);
        v.x = centre.x + offset.x;
        v.y = centre.y + offset.y;
        v.z = centre.z + offset.z;
    }
    o->SetVertexPositions(quad);
}

// ---- icon slots, cursor and held icon -----------------------------------------------------------------------

const GUIIconGroup* CMVL_UIEvent::IconGroup(int32_t icon) const {
    const CGUIIconTable* table = GetIconTable();
    // Icon 0 or below gives no group; icon n gives group n - 1.
    return table && icon > 0 ? table->GetGroup(icon - 1) : nullptr;
}

void CMVL_UIEvent::ShowSlotCount(CGUIIconSlot& slot, int32_t count) {
    // Only the low byte counts: 258 shows 2, while 0 and 1 hide the count.
    const int32_t n = count & 0xFF;
    slot.ClearCount();
    if (n < 2) {
        slot.ShowCount(0);
        return;
    }
    slot.SetCount(n);
    slot.ShowCount(1);
}

void CMVL_UIEvent::SetCursorIcon(int32_t icon) {
    if (CGUIIconSlot* cursor = GetCursorObject()) cursor->SetIcon(IconGroup(icon));
}

void CMVL_UIEvent::SetHeldIcon(int32_t icon) {
    CGUIIconSlot* held = GetDraggedIcon();
    // A negative icon is ignored, 0 hides the held icon, and a positive icon shows it with any
    // count dropped.
    if (!held || icon < 0) return;
    if (icon == 0) {
        held->Show(0);
        return;
    }
    held->SetIcon(IconGroup(icon));
    held->Show(1);
    if (held->HasCountBox()) {
        held->ClearCount();
        held->ShowCount(0);
    }
}

void CMVL_UIEvent::SetHeldIconCount(int32_t count) {
    CGUIIconSlot* held = GetDraggedIcon();
    if (held && held->HasCountBox()) ShowSlotCount(*held, count);
}

void CMVL_UIEvent::ResetSlot(uint32_t id, int32_t icon) {
    auto* slot = FindTyped<CGUIIconSlot>(id, CGUIObject::kTypeIconSlot);
    if (!slot) return;
    // Alpha is forced to 0xFF with the colour bits kept, which undoes SetSlotAlpha.
    slot->SetColour(slot->GetColour() | 0xFF000000u);
    slot->ClearIcon();
    slot->HideOutline();
    slot->ClearTooltip();
    if (slot->HasCountBox()) {
        slot->ClearCount();
        slot->ShowCount(0);
    }
    if (icon > 0) slot->SetIcon(IconGroup(icon));
}


void CMVL_UIEvent::SetSlotTooltip(uint32_t id, const char16_t* text, int32_t length, uint32_t colour) {
    auto* slot = FindTyped<CGUIIconSlot>(id, CGUIObject::kTypeIconSlot);
    if (!slot) return;
    slot->ClearTooltip();
    // Zero or negative length leaves only the cleared tooltip. The colour is set for a positive
    // length even when tooltips are disabled or the text is null.
    if (length <= 0) return;
    slot->SetTooltipColour(colour);
    if (m_tooltipsEnabled && text) slot->SetTooltipText(text, length);
}

void CMVL_UIEvent::SetSlotCount(uint32_t id, int32_t count) {
    auto* slot = FindTyped<CGUIIconSlot>(id, CGUIObject::kTypeIconSlot);
    // The low byte must be under 100: 150 is ignored and the old count stays, 99 is shown, and 1
    // hides the count.
    if (slot && slot->HasCountBox() && (count & 0xFF) < 100) ShowSlotCount(*slot, count);
}

void CMVL_UIEvent::SetSlotAlpha(uint32_t id, float alpha) {
    auto* slot = FindTyped<CGUIIconSlot>(id, CGUIObject::kTypeIconSlot);
    if (!slot) return;
    const float a = alpha >= 1.0f ? 1.0f : alpha > 0.0f ? alpha : 0.0f;   // NaN as 0
    // The alpha goes into the top byte with the colour bits kept; 0.5 truncates to 127.
    const uint32_t top = static_cast<uint32_t>(a * 255.0f);
    slot->SetColour((slot->GetColour() & 0x00FFFFFFu) | top << 24);
}

int32_t CMVL_UIEvent::IsTextEntryActive(uint32_t id) {
    // Only the listed entry boxes count; any other id returns 0 without a lookup.
    if (std::find(std::begin(kEntryBoxes), std::end(kEntryBoxes), id) == std::end(kEntryBoxes)) return 0;
    CGUIObject* o = FindObject(id);
    // The box must be both shown and enabled.
    return o && o->IsShown() && o->IsEnabled() ? 1 : 0;
}
