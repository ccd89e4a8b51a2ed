// CTime: a point in time, seconds since 1970 (UTC), shown in local time.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <ctime>

class CArchive;

class CTime {
public:
    CTime() = default;
    explicit CTime(std::time_t t) : m_Time(t) {}
    // Local date and time; -1 as the result's time when it does not exist.
    CTime(int year, int month, int day, int hour, int minute, int second);

    static CTime GetCurrentTime() { return CTime(std::time(nullptr)); }
    std::time_t GetTime() const { return m_Time; }

    int GetYear() const { return Local().tm_year + 1900; }
    int GetMonth() const { return Local().tm_mon + 1; }
    int GetDay() const { return Local().tm_mday; }
    int GetHour() const { return Local().tm_hour; }
    int GetMinute() const { return Local().tm_min; }
    int GetSecond() const { return Local().tm_sec; }
    // 1 Sunday .. 7 Saturday.
    int GetDayOfWeek() const { return Local().tm_wday + 1; }
    // strftime format in local time.
    CString Format(const char* format) const;

    friend bool operator==(const CTime&, const CTime&) = default;
    friend auto operator<=>(const CTime&, const CTime&) = default;

    // Stored as a 64-bit count of seconds.
    friend CArchive& operator<<(CArchive& ar, const CTime& t);
    friend CArchive& operator>>(CArchive& ar, CTime& t);

private:
    std::tm Local() const;
    std::time_t m_Time = 0;
};
