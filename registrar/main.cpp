// The registration program: start-up, the application object's run, and
// the exit clean-up after ExitInstance.
#include "platform/CWinApp.h"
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
  return code;
}
