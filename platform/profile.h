// Program settings: the profile calls the model code makes (sections and
// entries named as the program names them), kept in an INI-style UTF-8 file
// under the user's configuration folder and written atomically, so that a
// crash while writing leaves the previous settings intact.
#pragma once

#include "platform/atomic_file.h"
#include "platform/cstring.h"
#include "platform/types.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

class CProfile {
public:
    // A profile kept in the given file (read now if it exists).
    explicit CProfile(std::string path);

    CString GetProfileString(const char* section, const char* entry, const char* defaultValue = "") const;
    UINT GetProfileInt(const char* section, const char* entry, int defaultValue) const;
    bool GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>& data) const;
    // Each write goes to disk at once; false when the file could not be
    // written (the previous file is then untouched). A null value removes
    // the entry, a null entry the whole section.
    bool WriteProfileString(const char* section, const char* entry, const char* value);
    bool WriteProfileInt(const char* section, const char* entry, int value);
    bool WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT size);

    const std::string& Path() const { return m_Path; }
    // Reads the file again (another instance may have written it).
    void Reload();

private:
    bool Save();

    std::string m_Path;
    std::map<std::string, std::map<std::string, std::string>> m_Sections;
    mutable std::mutex m_Mutex;
};

// The program's profile: $VEXO_CONFIG_DIR, else $XDG_CONFIG_HOME/Zintar, else
// ~/.config/Zintar; the file is "Vexo.ini".
CProfile& AfxGetProfile();
// Points the program's profile at another file (tests, portable installs).
void AfxSetProfilePath(const std::string& path);

// The install folder (data folders such as materials, texture, Technology):
// $VEXO_HOME when set, else the folder that holds the program.
CString GetInstallFolder();
// Per-user cache folder of the program ($XDG_CACHE_HOME/vexo or ~/.cache/vexo).
CString GetUserCacheFolder();

