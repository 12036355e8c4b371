// The registration program: start-up, the application object's run, and
// the exit clean-up after ExitInstance.
#include "platform/CWinApp.h"
#include "platform/ResetRegistry.h"
#include "registrar/RegApp.h"
#include "registrar/RegStartUp.h"

int main(int argc, char** argv) {
  RegStartUp();
  int code = 0;
  {
    CRegApp app;
    code = AfxWinMain(argc, argv);
  }
  CleanupSingletons();
  // The platform lets go of what it keeps for the process (windows,
  // cached brushes and fonts, icons).
  qv::RunAllResets();
  return code;
}
