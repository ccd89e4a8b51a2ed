// CPlanGraphic: the production plan chart of an order, a table laid out as
// a calendar: one column per working day between the start and the due
// date under a header of month names and day numbers, one row per work
// stage with the stage's days coloured. Stages run one after another, each
// possibly overlapping its predecessor; the longest stage that is not done
// sets the rhythm of production cycles, every stage that is not one-off
// repeats once a cycle, and the chart writes the running count of finished
// products at the end of each cycle.
#pragma once

#include "annotation/grid2d.h"
#include "platform/ctime.h"

#include <vector>

class CWorkStage : public CObject {
    DECLARE_SERIAL(CWorkStage)
public:
    CWorkStage() = default;
    CWorkStage(const char* name, float duration, int shift, bool oneOff)
        : m_Name(name), m_Duration(duration), m_Shift(shift), m_OneOff(oneOff ? 1 : 0) {}
    void Serialize(CArchive& ar) override;

    struct CCycle {
        BYTE raw[12] = {};
    };
    CString m_Name = "Производство";
    float m_Labour = 0.0f;
    float m_Duration = 5.0f;
    int m_Shift = 0;
    std::vector<CCycle> m_CycleList;
    int m_Spare = 0;
    BYTE m_OneOff = 0;
    BYTE m_Done = 0;
};

// The colour of a stage's days.
constexpr COLORREF kPlanStageColour = 0xFFFF5A;

class CPlanGraphic : public CGrid2D {
    DECLARE_SERIAL(CPlanGraphic)
public:
    struct CDayMonth {
        short m_Day = 0;
        short m_Month = 0;
    };

    CPlanGraphic();
    ~CPlanGraphic() override;
    void Serialize(CArchive& ar) override;
    // A chart with its own stages and layout (through the record), so that
    // an undone edit brings back a chart and not a bare table.
    CFigure* Clone(BOOL keepId) override;
    // Opens the chart dialog on the chart (a double click on it): OK lays
    // the chart out again.
    void EditProperties() override;

    // 0, or 1 with "Ptr==NULL!" for a null stage.
    int AddStage(CWorkStage* stage);
    // Null with "Bad Index Stage!" outside the list.
    CWorkStage* GetStage(int i) const;
    // Removes and frees the stage; false when it is not in the list.
    bool RemoveStage(CWorkStage* stage);
    int IndexOfStage(const CWorkStage* stage) const;
    int StageStart(const CWorkStage* stage) const;
    int StageEnd(const CWorkStage* stage) const;
    int TotalDuration() const;
    CWorkStage* LongestStage() const;
    int LongestDuration() const;
    int ComputeWorkingDays();
    // Lays the chart out for the order (products, start, due date); 0, or 1
    // after a reported failure.
    int FillTable(int products, const CTime& start, const CTime& end);
    int ComputeCycles();
    void PaintStage(const CWorkStage* stage);
    // The six stages of a new chart: design, drawings and supply once,
    // production (overlapping supply by 2 days), packing and shipping.
    void SeedStages();

    int m_Spare1 = 0;
    int m_Spare2 = 0;
    CTime m_Start;
    CTime m_End;
    BYTE m_LaidOut = 0;
    int m_Products = 100;
    std::vector<CWorkStage*> m_Stages;  // owned
    int m_PerCycle = 0;
    int m_Cycles = 1;
    std::vector<CDayMonth> m_Days;
    std::vector<WORD> m_Months;
};

// The program's chart dialog, run for a chart's own property command.
void SetPlanChartEditor(void (*edit)(CPlanGraphic* chart));

// "Январь" .. "Декабрь" for 1..12, empty otherwise.
CString GetMonthName(int month);
