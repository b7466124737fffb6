#pragma once
#include <cstdint>
#include <map>
#include <vector>

// What the sample game theme shows in the game's windows beyond what the client's handlers name: each window's
// title, each control's caption, the values the client writes with the label that names each, the lines in the
// client's own words, and the tables of rows under a window's title.
namespace datagen::gamewindows {

// The gauges' fill colours.
constexpr uint32_t kHealth = 0xFFC83030u, kMana = 0xFF3060D0u;

// The windows' titles, by window id.
const std::map<uint32_t, uint32_t>& Titles();
// Captions of named controls: the windows' close buttons, the option pages' switches and defaults, the shops',
// the trade's, the lists' and the dialogs' buttons.
const std::map<uint32_t, uint32_t>& NamedControls();

// What the client writes into the game windows that the handlers' table holds as images or buttons, or not
// at all: values, each shown beside the label that names it, and lines in the client's own words.
struct LabelledValue {
    uint32_t box, label;
};
const std::map<uint32_t, std::vector<LabelledValue>>& LabelledValues();
// The loot's and the container's titles.
const std::map<uint32_t, std::vector<uint32_t>>& WrittenLines();

// A window's rows under its title, one object to a cell, each column under the label that names what it holds.
enum class CellKind { Icon, Slot, Value, Line, Control, Gauge, Mark };
struct TableColumn {
    CellKind kind;
    float width;
    uint32_t header;            // 0: none, for icons, buttons and the client's own lines
    uint32_t colour = kHealth;  // a gauge's
};
struct WindowTable {
    std::vector<TableColumn> columns;
    std::vector<std::vector<uint32_t>> rows;
};
const std::map<uint32_t, WindowTable>& Tables();

// Whether the theme lays the object out itself in that window: a value, a line or a cell of its table.
bool Claimed(uint32_t window, uint32_t id);
// Whether the check box is a page tab: the options pages' and the container's.
bool IsTab(uint32_t id);

} // namespace datagen::gamewindows
