// Reading the machine's firmware tables through the four physical-memory
// operations, without reading physical memory: they work on a memory image
// that the layer serves. The image is the system's
// own copy of the SMBIOS tables (/sys/firmware/dmi/tables, when this user
// may read it), placed as the firmware places them: a 31-byte "_SM_" entry
// point at 0xF0000 in a 64 KiB segment from 0xF0000 to 0xFFFFF, and the
// structure table at 0x100000, which the entry point names. Tests serve an
// image of their own. Without an image every operation fails. Nothing here
// opens /dev/mem, loads a library or needs privileges.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Non-zero when an image is there to be read.
int PMemIsInitialized();
int PMemOpen();
// The first address start, start + step, ... below end at which the
// zero-terminated pattern's bytes lie in the image; 0 when there is none.
uint32_t PMemSearch(const char* pattern, uint32_t start, uint32_t end, uint32_t step);
// Copies length bytes from the address: 0 when they all lie in one region
// of the image, non-zero (nothing copied) otherwise.
int PMemRead(void* destination, uint32_t address, uint32_t length);

namespace qv {

// Where the image comes from: the system's tables (the default, also after
// the reset registry runs), none at all, or the regions given (address and
// bytes each).
enum class PhysicalMemorySource { System, None, Image };
void SetPhysicalMemorySource(PhysicalMemorySource source,
                             std::vector<std::pair<uint32_t, std::string>> regions = {});

// The image built from an SMBIOS entry point and its structure table as
// the system's files hold them (the entry point in its 31-byte "_SM_" or
// 24-byte "_SM3_" form); empty when the entry point is neither. A table
// longer than a 16-bit length is cut there.
std::vector<std::pair<uint32_t, std::string>> SmbiosImage(const std::string& entryPoint, const std::string& table);

}  // namespace qv
