// The start-up of fuzz targets that read into trees. The readers start once
// per process; the names an input enters into the global symbol table are
// taken out again after it, with their properties, so that inputs leave no
// names behind, and so are the records of the dialogs it showed (a load
// with errors shows their list, answered by its default button; the window
// layer keeps a record of each modal dialog for the tests). What an input
// made in the process's live-symbol scope goes before its names do: a
// MathML island has no document, and its atoms become symbols of the
// process, named by names the input interned (kept, each would name freed
// text once the names went, and a later input would find it). libFuzzer
// runs an input again, under the leak checker, whenever it ends with more
// allocations than frees: names and records kept from input to input made
// it do that for almost every new input.
#pragma once

#include "core/SymbolTable.h"
#include "interactive/CLiveSymbol.h"
#include "platform/DialogDriver.h"
#include "plugin/AppStartUp.h"

namespace qvfuzz {

// For the time of one input: started readers, and a mark of the global
// table's names that the end of the input goes back to.
class InputScope {
 public:
  // START runs once per process, before the first mark.
  explicit InputScope(void (*start)() = &qv::ReaderStartUp) {
    static const bool started = (start(), true);
    (void)started;
    // The process's scope first: marking it may make it, and its names
    // belong before the mark of the names.
    liveMark_ = MarkProcessLiveSymbols();
    mark_ = MarkGlobalSymbols();
  }
  ~InputScope() {
    ForgetProcessLiveSymbolsSince(liveMark_);
    ForgetGlobalSymbolsSince(mark_);
    qv::ClearShownDialogs();
  }
  InputScope(const InputScope&) = delete;
  InputScope& operator=(const InputScope&) = delete;

 private:
  TLiveSymbolMark liveMark_;
  TGlobalSymbolMark mark_;
};

}  // namespace qvfuzz
