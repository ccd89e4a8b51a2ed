// Menus, accelerators, toolbars and dialog templates, kept as text in
// resources/ and compiled into the program; parsed once on first use.
#include "platform/dialog.h"
#include "platform/frame.h"
#include "platform/resources.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

namespace vexo_resources {
const char* MenusText();
const char* AcceleratorsText();
const char* ToolbarsText();
const char* DialogsText();
}  // namespace vexo_resources

namespace {

// Splits a line into words; a quoted word keeps its blanks and knows the
// escapes \t, \n, \" and \\.
std::vector<std::string> Words(const std::string& line, std::vector<bool>* quoted = nullptr)
{
    // The optional quoted list runs parallel to the result, one flag for each word.
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        // A # starts a comment only where a word would begin; inside a word, as in a#b, it is
        // kept.
        if (i >= line.size() || line[i] == '#') break;
        std::string w;
        bool q = false;
        if (line[i] == '"') {
            q = true;
            ++i;
            while (i < line.size() && line[i] != '"') {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    char n = line[++i];
                    // Any escaped character other than n and t stands for itself, which covers \"
                    // and \\.
                    w += n == 't' ? '\t' : (n == 'n' ? '\n' : n);
                } else {
                    w += line[i];
                }
                ++i;
            }
            // Steps over the closing quote. If that quote is missing, the word has run to the end
            // of the line and i passes the size, which ends the outer loop.
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                // key="quoted value" keeps its blanks
                if (line[i] == '"' && !w.empty() && w.back() == '=') {
                    // Here label="Line width" becomes the word label=Line width: the quotes go,
                    // but backslash escapes are not decoded. Without a closing quote the rest of
                    // the line is taken.
                    size_t end = line.find('"', i + 1);
                    w += line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
                    i = end == std::string::npos ? line.size() : end + 1;
                    continue;
                }
                w += line[i++];
            }
        }
        // An empty "" still counts as a word. A key="value" word is flagged as unquoted, since it
        // does not begin with the quote.
        out.push_back(w);
        if (quoted) quoted->push_back(q);
    }
    return out;
}

// Base 0 lets the text choose the notation: 0x10 is 16, 010 is 8 and 10 is 10. Text that does not
// start with a number gives 0.
UINT Number(const std::string& s)
{
    return static_cast<UINT>(std::strtoul(s.c_str(), nullptr, 0));
}

// A null text gives no lines, and a carriage return before the line break is dropped.
std::vector<std::string> Lines(const char* text)
{
    std::vector<std::string> out;
    std::istringstream in(text ? text : "");
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// Map nodes do not move when other ids are added, so the parsers can hold a pointer to the entry
// they are filling.
struct Tables {
    std::map<UINT, std::vector<CMenu::Item>> menus;
    std::map<UINT, std::vector<CAccelerator>> accels;
    std::map<UINT, std::vector<UINT>> toolbars;
    std::map<UINT, CDialogTemplate> dialogs;
};

// The top of the stack is the item list now being filled. Pointers into nested lists stay valid
// because only the top list grows: a popup's list is popped by its "end" before its parent gets
// another item, which could move the popup.
void ParseMenus(Tables& t)
{
    std::vector<std::vector<CMenu::Item>*> stack;
    std::vector<CMenu::Item>* root = nullptr;
    for (const auto& line : Lines(vexo_resources::MenusText())) {
        auto w = Words(line);
        if (w.empty()) continue;
        if (w[0] == "menu" && w.size() > 1) {
            root = &t.menus[Number(w[1])];
            stack = {root};
        } else if (stack.empty()) {
            // Lines before the first menu, or after the "end" that closes one, are ignored.
            continue;
        } else if (w[0] == "popup" && w.size() > 1) {
            CMenu::Item item;
            item.popup = true;
            item.text = w[1];
            stack.back()->push_back(item);
            stack.push_back(&stack.back()->back().items);
        } else if (w[0] == "item" && w.size() > 2) {
            CMenu::Item item;
            item.id = Number(w[1]);
            item.text = w[2];
            stack.back()->push_back(item);
        } else if (w[0] == "separator") {
            // A separator is an item left at its defaults.
            stack.back()->push_back(CMenu::Item{});
        } else if (w[0] == "end") {
            stack.pop_back();
        }
    }
}

void ParseAccels(Tables& t)
{
    std::vector<CAccelerator>* cur = nullptr;
    for (const auto& line : Lines(vexo_resources::AcceleratorsText())) {
        auto w = Words(line);
        if (w.empty()) continue;
        // A repeated id adds to the existing list. Entry lines hold the key text first, then the
        // command id, and count only between this line and "end".
        if (w[0] == "accelerators" && w.size() > 1) cur = &t.accels[Number(w[1])];
        else if (w[0] == "end") cur = nullptr;
        else if (cur && w.size() > 1) cur->push_back({w[0], Number(w[1])});
    }
}

void ParseToolbars(Tables& t)
{
    for (const auto& line : Lines(vexo_resources::ToolbarsText())) {
        auto w = Words(line);
        if (w.size() < 2 || w[0] != "toolbar") continue;
        auto& ids = t.toolbars[Number(w[1])];
        // A dash is stored as id 0, so "toolbar 5 10 - 11" gives 10, 0, 11 under id 5.
        for (size_t i = 2; i < w.size(); ++i) ids.push_back(w[i] == "-" ? 0 : Number(w[i]));
    }
}

// Builds a flat list of controls for each dialog; nesting is kept only as a depth number and as
// start and end flags. A control line reads kind, optional id, optional quoted text, then options
// in any order.
void ParseDialogs(Tables& t)
{
    CDialogTemplate* cur = nullptr;
    int depth = 0;
    bool rowOpen = false;
    // Set by "row" and used up by the next control, which becomes the row's first.
    bool pendingRowStart = false;
    for (const auto& line : Lines(vexo_resources::DialogsText())) {
        std::vector<bool> quoted;
        auto w = Words(line, &quoted);
        if (w.empty()) continue;
        if (w[0] == "dialog" && w.size() > 1) {
            cur = &t.dialogs[Number(w[1])];
            cur->id = Number(w[1]);
            cur->caption = w.size() > 2 ? w[2] : "";
            for (size_t k = 3; k < w.size(); ++k)
                if (w[k].rfind("menu=", 0) == 0) cur->menu = Number(w[k].substr(5));
            depth = 0;
            continue;
        }
        if (!cur) continue;
        if (w[0] == "end") {
            cur = nullptr;
            continue;
        }
        if (w[0] == "row") {
            rowOpen = true;
            pendingRowStart = true;
            continue;
        }
        if (w[0] == "endrow") {
            // The row's end is a flag on the last control added, since a row has no entry of its
            // own.
            if (!cur->controls.empty()) cur->controls.back().rowEnd = true;
            rowOpen = false;
            continue;
        }
        if (w[0] == "endgroup") {
            if (!cur->controls.empty()) cur->controls.back().groupEnd = true;
            CDialogControl end;
            end.kind = "endgroup";
            // Lowered before use, so the closing entry has the same depth as its group: group 0,
            // contents 1, endgroup 0.
            end.depth = --depth;
            cur->controls.push_back(end);
            continue;
        }
        CDialogControl c;
        c.kind = w[0];
        c.depth = depth;
        size_t i = 1;
        // An id is an unquoted word that starts with a digit and has no equals sign, so a quoted
        // "12" is text. Controls without one get 0xFFFF.
        if (i < w.size() && !quoted[i] && w[i].find('=') == std::string::npos && std::isdigit(static_cast<unsigned char>(w[i][0])))
            c.id = Number(w[i++]);
        else
            c.id = 0xFFFF;
        if (i < w.size() && quoted[i]) c.text = w[i++];
        for (; i < w.size(); ++i) {
            const std::string& a = w[i];
            size_t eq = a.find('=');
            std::string key = eq == std::string::npos ? a : a.substr(0, eq);
            std::string val = eq == std::string::npos ? "" : a.substr(eq + 1);
            if (key == "default") c.isDefault = true;
            else if (key == "hidden") c.hidden = true;
            else if (key == "readonly") c.readOnly = true;
            else if (key == "multiline") c.multiline = true;
            else if (key == "centre") c.centred = true;
            else if (key == "upper") c.upperCase = true;
            else if (key == "digits") c.digitsOnly = true;
            else if (key == "password") c.password = true;
            else if (key == "label") c.label = val;
            else if (key == "size") {
                // atoi stops at the comma: size=40,12 gives width 40 and height 12, while size=40
                // leaves the height at its default. The range option works the same way.
                c.width = std::atoi(val.c_str());
                size_t comma = val.find(',');
                if (comma != std::string::npos) c.height = std::atoi(val.c_str() + comma + 1);
            } else if (key == "range") {
                c.rangeMin = std::atoi(val.c_str());
                size_t comma = val.find(',');
                if (comma != std::string::npos) c.rangeMax = std::atoi(val.c_str() + comma + 1);
            } else if (key == "pos") c.position = std::atoi(val.c_str());
            else if (key == "spin") c.spinId = Number(val);
            else if (key == "image") c.image = Number(val);
            else if (key == "multi") c.multiSelect = true;
            else if (key == "fixed") c.fixedFont = true;
            else if (key == "action") c.action = true;
            else if (key == "group") c.newGroup = true;
        }
        if (rowOpen && pendingRowStart) {
            c.rowStart = true;
            pendingRowStart = false;
        }
        // Raised only after the group has taken its own depth, so that just its contents lie
        // deeper.
        if (c.kind == "group") ++depth;
        cur->controls.push_back(c);
    }
}

// The static is filled once, on the first call, and is const from then on, so the pointers handed
// out by the lookups below stay good until the program exits.
const Tables& GetTables()
{
    static const Tables tables = [] {
        Tables t;
        ParseMenus(t);
        ParseAccels(t);
        ParseToolbars(t);
        ParseDialogs(t);
        return t;
    }();
    return tables;
}

}  // namespace

// Returns null for an unknown id, as do the three lookups that follow.
const std::vector<CMenu::Item>* FindMenuResource(UINT id)
{
    auto& m = GetTables().menus;
    auto it = m.find(id);
    return it == m.end() ? nullptr : &it->second;
}

const std::vector<CAccelerator>* FindAcceleratorResource(UINT id)
{
    auto& m = GetTables().accels;
    auto it = m.find(id);
    return it == m.end() ? nullptr : &it->second;
}

const std::vector<UINT>* FindToolbarResource(UINT id)
{
    auto& m = GetTables().toolbars;
    auto it = m.find(id);
    return it == m.end() ? nullptr : &it->second;
}

const CDialogTemplate* FindDialogTemplate(UINT id)
{
    auto& m = GetTables().dialogs;
    auto it = m.find(id);
    return it == m.end() ? nullptr : &it->second;
}

// The ids come in ascending order, the order of the map.
std::vector<UINT> AllDialogTemplateIds()
{
    std::vector<UINT> ids;
    for (auto& [id, t] : GetTables().dialogs) ids.push_back(id);
    return ids;
}

// A run of adjacent radio buttons counts as one value under its first button's id; newGroup starts
// another within the run. Radios 10, 11 and 12 with newGroup on 12 give 10 and 12. Any other kind
// of control between them ends the run.
std::set<UINT> CDialogTemplate::DataControlIds() const
{
    std::set<UINT> ids;
    bool inRadioRun = false;
    for (const auto& c : controls) {
        if (c.kind == "radio") {
            if ((!inRadioRun || c.newGroup) && c.id != 0xFFFF) ids.insert(c.id);
            inRadioRun = true;
            continue;
        }
        inRadioRun = false;
        if ((c.kind == "edit" || c.kind == "number" || c.kind == "check" || c.kind == "combo" || c.kind == "list") &&
            c.id != 0xFFFF)
            ids.insert(c.id);
    }
    return ids;
}

// Returns the first match. Closing entries are passed over because they only mark where a group
// ends.
const CDialogControl* CDialogTemplate::Find(UINT cid) const
{
    for (const auto& c : controls)
        if (c.id == cid && c.kind != "endgroup") return &c;
    return nullptr;
}

// A command's string is "prompt\ntip"; a string without a line break is both.
CString CommandPrompt(UINT id)
{
    CString s = LoadResString(id);
    int nl = s.Find('\n');
    // "Save the drawing\nSave" gives "Save the drawing" here and "Save" in CommandTip.
    return nl < 0 ? s : s.Left(nl);
}

CString CommandTip(UINT id)
{
    CString s = LoadResString(id);
    int nl = s.Find('\n');
    return nl < 0 ? s : s.Mid(nl + 1);
}
