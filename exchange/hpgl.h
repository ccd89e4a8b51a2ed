// CHPGL: plotter files (HPGL) read as polylines. Each pen-up move starts a
// new polyline figure, each pen-down move extends it. The commands follow
// the plotter's own syntax: a two-letter mnemonic, then numbers separated
// by commas or blanks, ended by a semicolon or simply by the next
// mnemonic ("PD10,10,20,20;PU", "PUPA0,0;"). PU, PD, PA (absolute) and PR
// (relative) move the pen; IN resets it; text commands are skipped with
// their text; other commands that draw are counted and named on the
// status line; everything else is ignored. A plotter unit is 0.025 mm.
// There is no HPGL export.
#pragma once

#include <cstddef>
#include <map>
#include <string>

class CVexoDoc;

class CHPGL {
public:
    virtual ~CHPGL() = default;
    // 0 after the file was read; 1 without a document or when the file
    // cannot be opened. Pen-down moves shorter than kShortMove are joined
    // to the next one; when any were, one status line says how many.
    int Read(const char* path, CVexoDoc* doc);
    int ReadBytes(const char* data, size_t size, CVexoDoc* doc);

    // After a read: the drawing commands other than pen moves (text,
    // circles, arcs, the user scale ...) that were not drawn, by mnemonic;
    // the status line names them.
    const std::map<std::string, int>& SkippedCommands() const { return m_Skipped; }

    static constexpr double kScale = 0.025;
    static constexpr double kShortMove = 0.02;

private:
    CVexoDoc* m_pDoc = nullptr;
    std::map<std::string, int> m_Skipped;
};
