// Message boxes and status texts swallowed: a fuzz run answers nothing.
#pragma once

#include "platform/messages.h"

class QuietSink : public CMessageSink {
public:
    QuietSink() { SetMessageSink(this); }
    int ShowMessage(const char*, const char*, UINT flags) override { return DefaultAnswer(flags); }
    void ShowStatus(const char*) override {}
};
