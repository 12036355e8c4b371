// Per-user profile settings, kept as INI files: one file per maker and
// application, <folder>/<maker>/<application>.ini, where the folder is
// $QUORVEX_CONFIG_HOME when set, else $XDG_CONFIG_HOME, else ~/.config.
// Sections and keys match without regard to case, as Windows INI files do.
#pragma once

#include <string>

#include "platform/CString.h"
#include "platform/wintypes.h"

// The maker's key and the application's name that choose the file (the
// class library's SetRegistryKey and application name).
void SetProfileKey(LPCSTR maker, LPCSTR application);

// The value, or the default when the section or key is absent.
CString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue = nullptr);
// The leading decimal integer of the value (0 when it has no digits), or the
// default when the section or key is absent.
UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue);
// Writes the value; a null value removes the key and a null entry the whole
// section. FALSE when the file cannot be written or a text holds a line
// break, which an INI file cannot store.
BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);
BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);

namespace qv {
// The per-user settings folder: $QUORVEX_CONFIG_HOME, $XDG_CONFIG_HOME or
// ~/.config (the registry store keeps its files there too, winreg.h).
std::string ConfigFolder();
// The user's documents folder, without a trailing "/": the documents entry
// of the XDG user folders ($XDG_CONFIG_HOME or ~/.config, user-dirs.dirs)
// when that folder exists, else ~/Documents when it exists, else the home
// folder (or "." without one).
std::string DocumentsFolder();
// Full path of the current profile file.
std::string ProfilePath();
// The settings file is parsed once and kept while its identity (inode,
// size, modification and change times) stays the same; a file changed less
// than the settle time before it was read (3 s unless set; a negative time
// or a reset restores it) is read again at every call, since coarse file times could hide a
// second change. How many times the file was read, for tests.
unsigned long SettingsFileReadCount();
void SetSettingsSettleTime(long long nanoseconds);
}  // namespace qv
