// Where a program finds itself: the file it was started from and its folder.
#pragma once

#include "platform/CString.h"

namespace qv {

// The running program's file with links resolved (/proc/self/exe), or the
// file a test named.
CString GetProgramPath();
// Its folder, with a trailing '/'.
CString GetProgramFolder();
// The file name without folder and without its last extension
// ("/opt/x/registrar" and "C:/x/reg.exe" give "registrar" and "reg").
CString ProgramNameOf(const CString& path);

// Tests pretend that the program is another file (null: the real one).
// The reset registry restores the real one.
void SetProgramPathForTest(const char* path);

}  // namespace qv
