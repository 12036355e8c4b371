// The registry operations the registration program uses, the settings of
// its own key (HKEY_CURRENT_USER "Software\Zorvik\Product Registration\"
// followed by a section), and the lookup of a file in the current
// Netscape profile. Nothing here raises: reads give an empty text or -1,
// writes fail silently except where a result is returned.
#pragma once

#include "platform/CString.h"
#include "platform/winreg.h"

// A text value, up to its first zero byte; empty when the key or value
// cannot be read, is longer than 1023 bytes or is not text.
CString GetRegString(HKEY root, LPCSTR keyPath, LPCSTR valueName);
// A text value as a decimal number (0 when it holds none); a number or raw
// bytes as their first four bytes, little-endian, zero-filled when there
// are fewer; -1 when the value cannot be read, is longer than 256 bytes or
// has another type.
int GetRegInt(HKEY root, LPCSTR keyPath, LPCSTR valueName);
// Writes a text value under keyPath + section, creating the program's keys
// when the key does not exist yet.
void SetRegString(HKEY root, LPCSTR keyPath, LPCSTR section, LPCSTR valueName, LPCSTR text);
// The same for a number, written as its decimal text; whether it was written.
BOOL SetRegInt(HKEY root, LPCSTR keyPath, LPCSTR section, LPCSTR valueName, int value);
// Creates "Zorvik", "Product Registration", "General" and the section
// below HKEY_CURRENT_USER "Software"; 0 or the error of the last step.
LONG CreateSettingsKey(LPCSTR section);

void SaveSetting(LPCSTR section, LPCSTR valueName, LPCSTR text);
// 1 when written, else 0.
int SaveSettingInt(LPCSTR section, LPCSTR valueName, int value);
CString LoadSetting(LPCSTR section, LPCSTR valueName);
int LoadSettingInt(LPCSTR section, LPCSTR valueName);

// The full path of the file in the current Netscape user's profile folder,
// found through the keys the Navigator 3, Communicator 4 and Netcaster
// installations leave; empty when it is not there. The folder found last is
// remembered and asked first.
CString FindNetscapeUserDir(LPCSTR fileName);
// Adds one bookmark to the default browser (the class of ".htm" in the
// store): "NetscapeMarkup" adds a line to the bookmark list of the current
// Netscape profile's "bookmark.htm"; any other class writes the shortcut
// file "<name>.url" into the Favorites folder the store names (there is no
// default). 1 on success, 0 on any failure, also for a name that holds "/"
// or "\" or starts with "." and an address that holds a line break.
BOOL AddBookmarks(LPCSTR name, LPCSTR address);

// Makes the reset registry forget that folder; start-up calls it once, on
// the window thread, before any worker can look.
void RegisterRegistrySettingsResets();
