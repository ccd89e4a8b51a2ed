// A dialog class checked against its template: the template exists, carries
// the caption (when one is given), the class exchanges exactly the
// template's data controls, and every control the class answers to is there.
#pragma once

#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <initializer_list>

inline void ExpectMatchesTemplate(CDialog& box, const char* caption = nullptr,
                                  std::initializer_list<UINT> controls = {})
{
    const CDialogTemplate* t = box.GetTemplate();
    ASSERT_NE(t, nullptr) << "dialog " << box.GetTemplateId();
    if (caption) {
        EXPECT_EQ(t->caption, caption) << "dialog " << t->id;
    }
    EXPECT_EQ(box.ExchangedControlIds(), t->DataControlIds()) << "dialog " << t->id;
    for (UINT id : controls) EXPECT_NE(t->Find(id), nullptr) << "dialog " << t->id << " control " << id;
}
