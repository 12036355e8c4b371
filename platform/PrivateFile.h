// Settings files that only their user may read: the folder holding one is
// made (with missing parents) mode 0700, and the text is written to a
// temporary file of mode 0600 made beside it, then renamed over the old
// file, so a failed write never leaves a truncated or readable file behind.
#pragma once

#include <sys/stat.h>

#include <string>

namespace qv {

// Makes the folder and its missing parents, each mode 0700; true when the
// folder exists afterwards.
bool MakePrivateFolder(const std::string& path);

// Writes the whole text as the file at the path (whose folder becomes
// mode 0700); false when anything failed, and the old file is untouched.
bool WritePrivateFile(const std::string& path, const std::string& text);

// The whole text of a settings or cache file, and the status of the file
// that was read when asked; false (and no text) when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string& text, struct stat* status = nullptr);

}  // namespace qv
