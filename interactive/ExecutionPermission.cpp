/*
 * Holds one process-wide permission value and turns it into yes or no answers about driving
 * engines and running programs. Loading and setting store the number as given; the engine checks
 * read it through EffectiveExecutionPermission. Both questions are built from string resources and
 * end in ReaderSaysYes. ReaderAllowsProgram only asks and does not look at the permission, so its
 * caller decides when the question is due.
 */
#include "interactive/ExecutionPermission.h"

#include "core/TUrl.h"
#include "platform/CWnd.h"
#include "platform/Profile.h"
#include "platform/ResetRegistry.h"

namespace {

enum : UINT {
  kStrExecuteCommand = 25032,
  kStrProgram = 25033,
  kStrDocument = 25035,
  kStrDriveEngine = 25103,
  kStrCommand = 25104,
};

int g_permission = kExecuteNever;

CString LoadText(UINT id, const char* fallback) {
  CString text;
  // A string resource that is missing or empty falls back to the English text, so a question never
  // loses a label.
  if (!text.LoadString(id) || text.IsEmpty()) text = fallback;
  return text;
}

// The question ends with the document that asks; the default is No.
bool ReaderSaysYes(CString text, const char* documentUrl) {
  text += LoadText(kStrDocument, "Document: ");
  text += documentUrl;
  return AfxMessageBox(text, MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

void EnsureResetRegistered() {
  // Registration waits for the first write: until then g_permission still has its initial
  // kExecuteNever and there is nothing to put back.
  static bool registered = false;
  if (registered) return;
  registered = true;
  qv::RegisterReset("execution permission", [] { g_permission = kExecuteNever; });
}

}  // namespace

int GetExecutionPermission() { return g_permission; }

void SetExecutionPermission(int value) {
  EnsureResetRegistered();
  g_permission = value;
}

int EffectiveExecutionPermission() {
  // A stored 7 or -1 comes out as 2, while 0 and 1 pass unchanged.
  return g_permission == kExecuteWithoutAsking || g_permission == kExecuteAfterAsking ? g_permission : kExecuteNever;
}

// The stored value is kept as written (the options page shows it); only its
// use is bounded, by EffectiveExecutionPermission.
int LoadExecutionPermission() {
  SetExecutionPermission(int(GetProfileInt("Settings", "ExecutionPermission", kExecuteNever)));
  return g_permission;
}

void SaveExecutionPermission() { WriteProfileInt("Settings", "ExecutionPermission", g_permission); }

bool DrivesEnginesWithoutAsking(const char* rightsUrl) {
  // The local-file test comes first, so a local document drives engines even under kExecuteNever.
  return IsLocalFileUrl(rightsUrl) || EffectiveExecutionPermission() == kExecuteWithoutAsking;
}

bool MayDriveEngine(const char* rightsUrl, const char* mimeType, const char* command) {
  if (DrivesEnginesWithoutAsking(rightsUrl)) return true;
  switch (EffectiveExecutionPermission()) {
    case kExecuteAfterAsking: {
      CString text = LoadText(kStrDriveEngine, "Do you wish to let this document drive the engine ");
      text += mimeType ? mimeType : "";
      text += "\n\n";
      text += LoadText(kStrCommand, "Command: ");
      text += command ? command : "";
      text += "\n";
      // A null or empty address is shown as "(inline data)", so the document line is never blank.
      return ReaderSaysYes(text, rightsUrl && *rightsUrl ? rightsUrl : "(inline data)");
    }
    default:
      return false;
  }
}

// The prompt shows what will run: the command as written, the program it
// names and the document that asks.
bool ReaderAllowsProgram(const CString& command, const std::string& program, const CString& documentUrl) {
  CString text = LoadText(kStrExecuteCommand, "Execute local command:\n");
  text += command;
  text += "\n\n";
  text += LoadText(kStrProgram, "Program: ");
  text += program.c_str();
  text += "\n";
  return ReaderSaysYes(text, documentUrl);
}
