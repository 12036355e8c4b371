// Version resources. A library's version block (the bytes of a Windows
// VS_VERSIONINFO resource: fixed file information, string tables by
// language and code page, and the translation list) is kept in a named ELF
// section of the library, and these calls read it from the file without
// loading the library, as a browser reads a plug-in's MIME types.
#pragma once

#include <vector>

#include "platform/wintypes.h"

// The section that holds a library's version block.
#define QV_VERSION_SECTION ".qvversion"

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// The number of bytes GetFileVersionInfo needs for the file's version
// block; 0 when the file is no 64-bit ELF file of this machine's byte order,
// has no version section, or when the section or the block in it is cut or
// malformed. The handle is set to 0.
DWORD GetFileVersionInfoSize(LPCSTR fileName, DWORD* handle);
// Copies the version block into the buffer (at most len bytes, as many as
// GetFileVersionInfoSize answered); the buffer also holds the Windows-1252
// texts VerQueryValue hands out.
BOOL GetFileVersionInfo(LPCSTR fileName, DWORD handle, DWORD len, LPVOID data);
// Finds a value in a block that GetFileVersionInfo filled: "\" for the fixed
// file information, "\VarFileInfo\Translation" for the list of language and
// code-page pairs, "\StringFileInfo\040904e4\Key" for a string (handed out
// as Windows-1252 text, with len its length in characters including the
// terminating zero). Keys compare without regard to case. The pointer points
// into the block.
BOOL VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* len);

namespace qv {

// The raw bytes of the file's version section, as they stand (nothing of
// the block in them is checked); false when the file has none or is no
// sound 64-bit ELF file of this machine. isElf (may be null) tells whether
// the file was such an ELF file at all.
bool ReadVersionSection(const char* path, std::vector<unsigned char>& bytes, bool* isElf);

}  // namespace qv
