// Cursor resources: the cursors a library carries, kept in the repository
// as data files (*.cursor beside the code that uses them), compiled into
// their library and added at start-up, looked up by number by LoadCursor
// with the library's module. A cursor names the shape the display shows:
//
//   # comment
//   CURSOR <id> arrow|ibeam|wait|cross|hand
//
// Numbers are 1 to 65535, each in one file only.
#pragma once

#include <string>
#include <string_view>

#include "platform/winuser.h"

namespace qv {

enum class PointerShape { kArrow, kIBeam, kWait, kCross, kHand };

// Adds (or, for a name added before, replaces) a file's cursors; a file
// that does not parse, or a number another file holds, is rejected whole
// with the reason, naming the line.
bool AddCursorResources(const char* name, std::string_view text, std::string* error = nullptr);
// Whether a cursor resource of the number was added.
bool HasCursorResource(int id);
// The shape a cursor shows: the system cursor's own, a resource cursor's
// from its file; the arrow for anything else.
PointerShape PointerShapeOf(HCURSOR cursor);

}  // namespace qv
