// The start-up of fuzz targets that read into trees: the readers' start-up
// runs on the first input, and every 2000 inputs the global symbol table is
// rebuilt (with every reset run) so that the names the inputs intern do
// not pile up.
#pragma once

#include "core/SymbolTable.h"
#include "platform/ResetRegistry.h"
#include "plugin/AppStartUp.h"

namespace qvfuzz {

inline void StartReadersForInput() {
  static int runs = 0;
  if (runs++ % 2000 != 0) return;
  if (runs > 1) {
    DestroyGlobalSymbolTable();
    qv::RunAllResets();
  }
  qv::ReaderStartUp();
}

}  // namespace qvfuzz
