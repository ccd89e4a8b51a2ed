// Captures message boxes and status texts for the duration of a test and
// answers questions from a scripted queue (then with the safe default).
#pragma once

#include "platform/messages.h"

#include <deque>
#include <string>
#include <vector>

struct CapturedMessage {
    std::string text;
    std::string caption;
    UINT flags;
};

class MessageCapture : public CMessageSink {
public:
    MessageCapture() { m_Previous = SetMessageSink(this); }
    ~MessageCapture() override { SetMessageSink(m_Previous); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    int ShowMessage(const char* text, const char* caption, UINT flags) override
    {
        messages.push_back({text ? text : "", caption ? caption : "", flags});
        texts.emplace_back(text ? text : "");
        if (!answers.empty()) {
            int a = answers.front();
            answers.pop_front();
            return a;
        }
        return DefaultAnswer(flags);
    }
    void ShowStatus(const char* text) override { statuses.emplace_back(text ? text : ""); }

    // Whether any message shown so far contains the text.
    bool Saw(const std::string& part) const
    {
        for (const auto& t : texts)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<CapturedMessage> messages;
    std::vector<std::string> texts;  // the message texts alone
    std::vector<std::string> statuses;
    std::deque<int> answers;

private:
    CMessageSink* m_Previous;
};
