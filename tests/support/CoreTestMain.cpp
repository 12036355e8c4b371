// Test main of the core library's tests: core's own start-up (its string
// table, the global symbol table, the DOM's class records and the reserved
// names) and nothing of the libraries above it.
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "platform/Debug.h"
#include "platform/ResetRegistry.h"
#include "tests/support/TestEnvironment.h"

bool QvAddStringTables_qvcore();

namespace {

bool g_started = false;

void CoreStartUp() {
  if (g_started) return;
  g_started = true;
  qv::RegisterReset("core test start-up", [] { g_started = false; });
  const bool tables = QvAddStringTables_qvcore();
  ASSERT(tables);
  (void)tables;
  CreateGlobalSymbolTable();
  RegisterDomClasses();
  RegisterDefaultType();
  InternReservedNames();
}

void CoreExit() { DestroyGlobalSymbolTable(); }

}  // namespace

int main(int argc, char** argv) { return qvtest::RunTests(argc, argv, {&CoreStartUp, &CoreExit}); }
