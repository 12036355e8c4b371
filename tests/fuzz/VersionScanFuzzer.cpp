// The add-in scan's reading of a version section: the byte scan for the
// MIME description and the parse of what it finds.
#include <cstddef>
#include <cstdint>

#include "plugin/hosts/AddInHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string description = ScanMimeDescription(data, size);
  CAddIn addIn(nullptr, "qafuzz.so", "/nowhere/");
  addIn.ParseMimeDescription(description.c_str());
  return 0;
}
