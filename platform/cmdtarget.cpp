/*
 * Keeps command handlers by id and by id range and dispatches to them. Registration fills two maps
 * and one range list; OnCmdMsg then reads them, either to update a CCmdUI or to run the command.
 * Single ids are tried before ranges, and false tells the caller that nothing here matched.
 */
#include "platform/cmdtarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

void CCmdTarget::OnCommand(UINT id, Handler handler) { m_Commands[id] = std::move(handler); }

void CCmdTarget::OnCommandRange(UINT first, UINT last, RangeHandler handler)
{
    // Command and update ranges share this list with one handler left empty, so lookups test that
    // handler before the bounds. The earliest matching entry wins.
    m_Ranges.push_back({first, last, std::move(handler), nullptr});
}

void CCmdTarget::OnUpdateCommand(UINT id, UpdateHandler handler) { m_Updates[id] = std::move(handler); }

void CCmdTarget::OnUpdateCommandRange(UINT first, UINT last, UpdateHandler handler)
{
    m_Ranges.push_back({first, last, nullptr, std::move(handler)});
}

bool CCmdTarget::HasCommand(UINT id) const
{
    if (m_Commands.count(id)) return true;
    for (const auto& r : m_Ranges)
        if (r.run && id >= r.first && id <= r.last) return true;
    return false;
}

bool CCmdTarget::OnCmdMsg(UINT id, CCmdUI* ui)
{
    if (ui) {
        auto u = m_Updates.find(id);
        // A command with an update handler is enabled unless the handler
        // says otherwise.
        if (u != m_Updates.end() && u->second) {
            // Set directly rather than through Enable, so m_bEnableSet is not touched before the
            // handler runs.
            ui->m_bEnabled = true;
            u->second(ui);
            return true;
        }
        for (const auto& r : m_Ranges)
            if (r.update && id >= r.first && id <= r.last) {
                ui->m_bEnabled = true;
                r.update(ui);
                return true;
            }
        if (HasCommand(id)) {
            ui->Enable(true);
            return true;
        }
        return false;
    }
    auto c = m_Commands.find(id);
    if (c != m_Commands.end() && c->second) {
        // Copy: the handler may replace its own entry.
        Handler run = c->second;
        run();
        return true;
    }
    for (const auto& r : m_Ranges)
        if (r.run && id >= r.first && id <= r.last) {
            // Copied because the handler may register another range and make the vector
            // reallocate.
            RangeHandler run = r.run;
            run(id);
            return true;
        }
    return false;
}
