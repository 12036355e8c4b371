// Libraries loaded at run time, and folder listings.
//
// LoadLibrary loads a shared library as code (dlopen with RTLD_NOW |
// RTLD_LOCAL): its constructors run and GetProcAddress finds its exports.
// LoadLibraryEx with LOAD_LIBRARY_AS_DATAFILE maps nothing: it reads the
// library's version section from the file (platform/winver.h) and keeps the
// bytes, so that FindResource(module, "#1", RT_VERSION), LoadResource,
// LockResource and SizeofResource answer them; no code of the file runs and
// GetProcAddress on such a module answers null.
//
// FindFirstFile and FindNextFile list a folder's entries whose names match
// a pattern "folder/*" or "folder/prefix*", in byte order of the names, so
// that a listing is the same on every machine and file system.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"
#include "platform/winuser.h"

typedef HINSTANCE HMODULE;
// A generic function pointer: cast to the export's own type before calling.
typedef void (*FARPROC)(void);
typedef void* HANDLE;

#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define RT_VERSION MAKEINTRESOURCE(16)
#define MAX_PATH 260

// Loads the library as code; null when dlopen fails. Loading a library
// that is loaded already answers the same handle and counts once more.
HMODULE LoadLibrary(LPCSTR path);
// With LOAD_LIBRARY_AS_DATAFILE: the file as data (its version section);
// null when it cannot be read or is no ELF file of this machine. Any other
// flag loads it as code. The file handle must be null.
HMODULE LoadLibraryEx(LPCSTR path, HANDLE file, DWORD flags);
// The export of that name; null for a data module, a handle that names no
// loaded library, or a missing export.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// Drops one load of the module; the library is unloaded when none is left.
// FALSE for a handle that names no loaded library.
BOOL FreeLibrary(HMODULE module);

namespace qv {

// Whether the handle names a library loaded by LoadLibrary/LoadLibraryEx.
bool IsLoadedLibrary(HMODULE module);
// The version section kept by a data module, for FindResource; null when
// the module is not a data module or its file had no version section.
const void* LibraryVersionResource(HMODULE module);
// How many libraries are loaded as code right now (dlopen calls not yet
// matched by a dlclose).
int LoadedCodeLibraryCount();

}  // namespace qv

struct WIN32_FIND_DATA {
  DWORD dwFileAttributes;  // FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_NORMAL
  CHAR cFileName[MAX_PATH];
};

#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(intptr_t(-1)))

// The first entry of the listing (in byte order of the names), or
// INVALID_HANDLE_VALUE when the folder cannot be read or nothing matches.
// "." and "..", and names of MAX_PATH bytes or more, are not listed.
HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* data);
BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data);
BOOL FindClose(HANDLE find);
