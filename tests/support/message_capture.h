// Captures message boxes and status texts for the duration of a test and
// answers questions from a scripted queue, then with a fixed answer or the
// safe default. A test that installs the program's own sink afterwards puts
// the capture back with SetMessageSink.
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
        return answer >= 0 ? answer : DefaultAnswer(flags);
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
    int answer = -1;  // once the queue is empty: every question's answer (-1: the safe default)

private:
    CMessageSink* m_Previous;
};
