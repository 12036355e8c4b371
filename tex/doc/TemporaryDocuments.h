// Temporary document files: files a host writes for a document it shows
// (a download kept for printing, a text handed to another program) are made
// here and listed, and the process's exit deletes them unless the user's
// setting "Settings"/"SaveTemporaryDocuments" keeps them.
//
// A file is made with mkstemp in the user's temporary folder ($TMPDIR, else
// /tmp) under a name nobody can choose beforehand, opened exclusively and
// readable by the user alone. Only files this process made are ever
// deleted: the list holds nothing else, and a name whose file is no longer
// the one that was made (same device and inode, a plain file) is left
// alone.
#pragma once

#include <string>

// The setting: the flag becomes 1 for any non-zero value (default 0).
int LoadTemporaryDocumentsSetting();
void SaveTemporaryDocumentsSetting();
int GetSaveTemporaryDocuments();
void SetSaveTemporaryDocuments(int save);

// Makes a new empty file whose name ends with the suffix (letters, digits
// and dots only; anything else is dropped), lists it and answers its path;
// empty when no file could be made.
std::string CreateTemporaryDocument(const char* suffix);
// The number of listed files.
int GetTemporaryDocumentCount();
// Unless the setting keeps them, deletes the listed files from the last
// made to the first (failures ignored) and empties the list.
void DeleteTemporaryDocuments();
