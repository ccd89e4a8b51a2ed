// Answers every radius box a command opens: records the text the box offered
// and gives back `answer`, read at each opening so a test can change it
// between clicks. Any other dialog is cancelled.
#pragma once

#include "app/boxes/ValueBoxes.h"

#include <string>
#include <vector>

inline void AnswerRadiusBoxes(std::vector<std::string>& offered, const std::string& answer)
{
    SetModalBoxScript([&offered, &answer](CDialog& d) -> INT_PTR {
        auto* box = dynamic_cast<CRadiusBox*>(&d);
        if (!box) return IDCANCEL;
        offered.push_back(box->m_Text.GetString());
        box->m_Text = answer.c_str();
        return IDOK;
    });
}
