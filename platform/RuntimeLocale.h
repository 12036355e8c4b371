// The C runtime's locale as the Windows runtime names and classifies it.
// Code written for that runtime parses the locale's name
// ("German_Germany.1252": language, country, code page) and asks for the
// character classes of its code page; this is that locale. The process's
// own C locale is not touched (numbers stay locale-independent).
//
// Names: "C"; the Windows form "Language_Country.codepage" of the locales
// the table knows (also without ".codepage"); the runtime's language and
// country strings ("deu", "german", "english-us", "american", "chs", ...),
// which name one of those locales. Names compare without regard to case.
// The user's default is the POSIX locale of the environment (LC_ALL,
// LC_CTYPE, LANG, the first set) in Windows form: "de_DE.UTF-8" gives
// "German_Germany.1252", "C" and "POSIX" give "C", and a language or
// country the table does not know gives "C".
#pragma once

#include <string>

#include "platform/wintypes.h"

constexpr UINT CP_ACP = 0;

// The system's ANSI code page: that of the user's default locale, taken at
// the first call (the reset registry forgets it); 1252 for "C".
UINT GetACP();
// Whether the byte starts a double-byte character in the code page (932,
// 936, 949, 950; CP_ACP means GetACP()). No other code page has any.
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE byte);
BOOL IsDBCSLeadByte(BYTE byte);

namespace qv {

// setlocale(LC_ALL, name) of the Windows runtime: null asks for the
// current name, "" sets the user's default. Answers the locale's name, or
// null when the name is refused, which leaves the locale unchanged. The
// locale is "C" at start and after the reset registry runs.
const char* SetRuntimeLocale(const char* name);
inline const char* GetRuntimeLocale() { return SetRuntimeLocale(nullptr); }

// The Windows name of a POSIX locale ("ja_JP.eucJP" gives
// "Japanese_Japan.932"); "C" for "C" and "POSIX" and for what the table
// does not know.
std::string WindowsLocaleName(const char* posixName);
std::string UserDefaultLocaleName();

// Character classes of the current locale's code page, as the runtime's
// isalpha, isdigit and isspace answer them: "C" classifies ASCII only;
// digits are "0" to "9" in every locale.
bool RuntimeIsAlpha(BYTE byte);
bool RuntimeIsDigit(BYTE byte);
bool RuntimeIsSpace(BYTE byte);

}  // namespace qv
