// Numbered string tables. The texts live in the repository as data files
// (*.strings beside the code that uses them) and are compiled into their
// library; start-up adds them here, and code looks them up by number.
//
// File format, one entry a line:   25022 "Text with \"escapes\"\r\n"
// Blank lines and lines starting with '#' are ignored. Escapes: \\ \" \n
// \r \t and \xHH for any byte (texts are Windows-1252).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace qv {

// Adds (or, for a name added before, replaces) the table's entries. A
// malformed line or a number that another table or an earlier line already
// holds rejects the whole table: false, nothing added, the reason in error.
bool AddStringTable(const char* name, std::string_view text, std::string* error = nullptr);

// Reads the text form into entries; false, with the reason, for a malformed
// line or a number given twice or one that takenElsewhere refuses.
bool ParseStringTable(const char* name, std::string_view text, std::map<UINT, std::string>* entries,
                      std::string* error = nullptr, const std::function<bool(UINT)>& takenElsewhere = nullptr);

// The text of a number, or null when no table has it. While a language
// bundle is the current resource module (ResourceModule.h), only the
// bundle answers.
const char* FindString(UINT id);

}  // namespace qv
