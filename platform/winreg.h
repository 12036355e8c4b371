// The registry: keys under three hives, each key holding typed values and
// sub-keys, kept as INI files in the per-user settings folder
// (qv::ConfigFolder(), Profile.h):
//  - HKEY_CURRENT_USER "Software\<maker>\<application>\<rest>" lives in
//    <folder>/<maker>/<application>.ini, section [<rest>]; the values of
//    the application key itself stand before the first section. This is
//    the file the profile calls use for the same maker and application.
//  - every other key lives in <folder>/registry/<HIVE>.ini (HKCU, HKLM,
//    HKCR), section [<whole key path>].
// Folders are made 0700 and files 0600; a file is rewritten through a
// temporary file and renamed, so it is never left half written. Keys and
// value names compare without regard to case; file and folder names match
// an existing spelling without regard to case.
//
// A value line is "name=value": a string as its text, a number as
// "dword:" and eight hex digits, other types as "hex:" (binary) or
// "hex(TYPE):" and the bytes as two hex digits each, separated by commas.
// The default value of a key is named "@". Backslashes, line breaks and
// other control bytes, blanks at either end, "=" in a name and a text that
// would read as a type prefix are escaped (\\, \n, \r, \t, \xHH), so every
// name and value reads back as it was written.
//
// Where the store holds no value, some keys read what the system's
// environment says, as the browser settings of the original platform
// would: HKEY_CLASSES_ROOT ".htm" (default value) reads "htmlfile", and
// HKEY_CURRENT_USER "Software\Microsoft\Windows\CurrentVersion\Internet
// Settings" reads "ProxyServer" ("http=host:port" from $http_proxy and
// "socks=host:port" from $all_proxy or $ALL_PROXY with the scheme socks4 or
// socks, joined by ";") and "ProxyEnable" (1 when either is there). A
// stored value always wins.
#pragma once

#include <cstdint>

#include "platform/winerror.h"
#include "platform/wintypes.h"

struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef DWORD* LPDWORD;
typedef BYTE* LPBYTE;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(uintptr_t(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(uintptr_t(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(uintptr_t(0x80000002u)))

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens an existing key: ERROR_FILE_NOT_FOUND when there is none. The
// handle allows what the access mask asks for. Key names are at most 255
// bytes without control bytes or brackets, 512 levels deep.
LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
// Opens the key, creating it and the keys above it when missing. The class
// text and the options are accepted and not kept.
LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options, REGSAM access,
                    void* security, PHKEY result, LPDWORD disposition);
LONG RegCloseKey(HKEY key);
// With null data, the type and the size needed; with a buffer too small,
// ERROR_MORE_DATA and the size needed. A string value comes with its
// terminating zero.
LONG RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
// Stores the bytes as a value of the type (a string without its
// terminating zero; values are at most 1 MiB, names 16383 bytes).
LONG RegSetValueEx(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValue(HKEY key, LPCSTR valueName);
// The name of the index-th sub-key in alphabetical order; nameSize gives
// the buffer's size and receives the name's length.
LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR className,
                  LPDWORD classSize, void* lastWriteTime);
