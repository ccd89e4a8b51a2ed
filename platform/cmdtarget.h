// Command routing by command id, free of any toolkit: a target keeps a map of
// command handlers and of update handlers (enable, check, text) that the
// window half asks before it shows a menu item or a toolbar button and
// before it runs a command. Documents are targets too, so that commands
// reach the active document through the frame's routing.
#pragma once

#include "platform/object.h"
#include "platform/types.h"

#include <functional>
#include <vector>
#include <map>
#include <string>

// The update request of one command: the handler says whether the command
// is enabled and checked. Frames hand a toolkit-specific subclass in.
class CCmdUI {
public:
    virtual ~CCmdUI() = default;
    UINT m_nID = 0;
    virtual void Enable(bool on = true) { m_bEnabled = on; m_bEnableSet = true; }
    virtual void SetCheck(int check = 1) { m_nCheck = check; }
    virtual void SetRadio(bool on = true) { SetCheck(on ? 1 : 0); }
    virtual void SetText(const char* text) { m_strText = text ? text : ""; }

    bool m_bEnabled = true;
    bool m_bEnableSet = false;
    int m_nCheck = -1;  // -1: not a check item
    std::string m_strText;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    using Handler = std::function<void()>;
    using RangeHandler = std::function<void(UINT)>;
    using UpdateHandler = std::function<void(CCmdUI*)>;

    // Registers the handler of a command (the message-map entry).
    void OnCommand(UINT id, Handler handler);
    void OnCommandRange(UINT first, UINT last, RangeHandler handler);
    void OnUpdateCommand(UINT id, UpdateHandler handler);
    void OnUpdateCommandRange(UINT first, UINT last, UpdateHandler handler);

    // Runs the command (ui null) or its update (ui given). Returns true when
    // this target handled it; an update without an update handler but with a
    // command handler enables the command.
    virtual bool OnCmdMsg(UINT id, CCmdUI* ui);
    bool HasCommand(UINT id) const;

private:
    struct Range {
        UINT first, last;
        RangeHandler run;
        UpdateHandler update;
    };
    std::map<UINT, Handler> m_Commands;
    std::map<UINT, UpdateHandler> m_Updates;
    std::vector<Range> m_Ranges;
};
