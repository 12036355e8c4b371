#pragma once

#include <string>

#include "platform/CString.h"

// The per-user permission to run the local commands of application links,
// kept in "Settings"/"ExecutionPermission".
//   0  run without asking (the user's explicit choice; local documents only)
//   1  ask each time
//   2  never run (the default)
// Any other value behaves as 2: an unknown value never grants more than the
// default does.
enum {
  kExecuteWithoutAsking = 0,
  kExecuteAfterAsking = 1,
  kExecuteNever = 2,
};

int GetExecutionPermission();
void SetExecutionPermission(int value);

// The permission as the application link applies it: 0, 1 or 2, with any
// other stored value read as 2.
int EffectiveExecutionPermission();

// Called by the plug-in's LoadAllSettings and SaveAllSettings.
int LoadExecutionPermission();
void SaveExecutionPermission();

// Whether material with the rights of the address given (RightsUrl,
// core/HostServices.h) may drive the add-in engine of the MIME type with
// the command (evaluation links, the page's add-in calls): material of a
// local file may; any other as the permission says: without asking (0),
// after the reader's Yes to a question that names the engine's type, the
// command and the address (1), never (any other value).
bool MayDriveEngine(const char* rightsUrl, const char* mimeType, const char* command);
// Whether material with those rights drives engines without a question:
// material of a local file, or any under permission 0. Only such material
// may learn which engines are installed or loaded.
bool DrivesEnginesWithoutAsking(const char* rightsUrl);

// The application link's question before it runs the command: it names the
// command as written, the program it names and the document's address; true
// on the reader's Yes.
bool ReaderAllowsProgram(const CString& command, const std::string& program, const CString& documentUrl);
