// The SQLite ODBC driver the production tests connect through.
#pragma once

#include <dlfcn.h>

namespace test_support {

inline const char* kSqliteOdbcDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// The driver manager unloads a driver, and its installer library, when the
// last connection closes. Their few blocks kept until exit (scripts/
// lsan.supp) would then be reported from an unknown module, so the leak
// checker could only tell them by unwinding every allocation slowly
// through the libraries' frames, which made these tests ten times slower.
// Held open here for the whole process (not exported to other libraries),
// both stay mapped and the quick unwinding's first frame names them.
inline void KeepSqliteOdbcDriverLoaded()
{
    static void* const handles[] = {dlopen(kSqliteOdbcDriver, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE),
                                    dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)};
    (void)handles;
}

}  // namespace test_support
