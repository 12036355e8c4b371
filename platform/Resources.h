// Binary resources of the program's own module: pictures and icons kept
// as files in the repository (a folder's res/*.bmp and res/*.ico, each
// named by its number), compiled into their library and added at start-up.
// A bitmap resource is the file without its 14-byte file header (a packed
// device-independent bitmap: header, colour table, bits); an icon resource
// is the whole icon file. A bundle (ResourceModule.h) with a [bitmaps]
// section answers bitmaps from it; any other lookup in a bundle answers the
// program's own pictures, which are the same in every language.
#pragma once

#include <string>
#include <string_view>

#include "platform/winuser.h"

struct HRSRC__;
typedef HRSRC__* HRSRC;
typedef void* HGLOBAL;

#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

// The resource of the name ("#1135" or MAKEINTRESOURCE(1135)) and type in
// the module (null or a bundle: the program's own); null when it has none
// or the handle names no module.
HRSRC FindResource(HINSTANCE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
// The resource's bytes; they stay valid for the life of the process.
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HINSTANCE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data);

namespace qv {

// Adds (or, for a name added before, replaces) one resource file; its
// number and type come from the file name ("res/1135.bmp": bitmap 1135,
// "res/1138.ico": icon 1138). False with the reason for a name without a
// number, an unknown extension, a number of that type another file holds,
// or a bitmap file without its "BM" header.
bool AddModuleResource(const char* name, std::string_view bytes, std::string* error = nullptr);

// The numeric id a resource name gives ("#12", MAKEINTRESOURCE(12)), or -1.
int ResourceNumber(LPCSTR name);

}  // namespace qv
