// Stores values through CArchive into memory and reads them back.
#pragma once

#include "platform/archive.h"
#include "platform/file.h"

#include <vector>

template <class Writer>
std::vector<BYTE> StoreBytes(Writer write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    return file.Data();
}

template <class Reader>
void LoadBytes(const std::vector<BYTE>& bytes, Reader read)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    read(ar);
}

// Little-endian IEEE forms of a few numbers, written out by hand.
inline void AppendDouble(std::vector<BYTE>& v, double d)
{
    // 0, 1, 2, 3, -1, 0.5 and 100 only: high two bytes, rest zero.
    BYTE hi = 0, lo = 0;
    if (d == 0.0) { hi = 0x00; lo = 0x00; }
    else if (d == 1.0) { hi = 0x3F; lo = 0xF0; }
    else if (d == 2.0) { hi = 0x40; lo = 0x00; }
    else if (d == 3.0) { hi = 0x40; lo = 0x08; }
    else if (d == -1.0) { hi = 0xBF; lo = 0xF0; }
    else if (d == 0.5) { hi = 0x3F; lo = 0xE0; }
    else if (d == 100.0) { hi = 0x40; lo = 0x59; }
    else throw "no fixture for this value";
    for (int i = 0; i < 6; ++i) v.push_back(0);
    v.push_back(lo);
    v.push_back(hi);
}
