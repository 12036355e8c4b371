/*
 * Answers reads and searches of physical addresses from a list of regions, each a start address
 * with its bytes, instead of from memory itself. The list is either supplied by the caller, empty,
 * or built from the SMBIOS files the system exposes. The PMem functions fetch the current list
 * through Image() and, to read or search, let RegionHolding turn an address into an offset.
 */
#include "platform/PhysicalMemory.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/ResetRegistry.h"

namespace qv {
namespace {

constexpr uint32_t kSegment = 0xF0000;
constexpr uint32_t kSegmentSize = 0x10000;
constexpr uint32_t kTableAddress = 0x100000;
constexpr size_t kEntryPointLength = 31;
// The header stores the table's length in 16 bits, so a longer table is cut to this.
constexpr size_t kMaxTable = 0xFFFF;
constexpr std::streamoff kMaxFile = 1 << 20;

using Regions = std::vector<std::pair<uint32_t, std::string>>;

struct State {
  PhysicalMemorySource source = PhysicalMemorySource::System;
  Regions image;
  // An empty result is remembered too, so unreadable files are not tried again until the reset.
  std::optional<Regions> system;  // read once
  bool registered = false;
};

State& S() {
  static State state;
  if (!state.registered) {
    // Set before registering and left alone by the reset, so the callback is registered once
    // although it calls S() itself.
    state.registered = true;
    RegisterReset("platform.physicalmemory", [] {
      State& s = S();
      s.source = PhysicalMemorySource::System;
      s.image.clear();
      s.system.reset();
    });
  }
  return state;
}

std::string ReadSmallFile(const char* path) {
  // Opened at the end so that tellg gives the size; a missing, empty, oversized or partly read
  // file yields an empty string.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::streamoff size = in.tellg();
  if (size <= 0 || size > kMaxFile) return {};
  std::string bytes(size_t(size), '\0');
  in.seekg(0);
  return in.read(bytes.data(), size) ? bytes : std::string();
}

const Regions& Image() {
  State& s = S();
  if (s.source == PhysicalMemorySource::Image) return s.image;
  static const Regions none;
  if (s.source == PhysicalMemorySource::None) return none;
  if (!s.system)
    s.system = SmbiosImage(ReadSmallFile("/sys/firmware/dmi/tables/smbios_entry_point"),
                           ReadSmallFile("/sys/firmware/dmi/tables/DMI"));
  return *s.system;
}

void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = char(v & 0xFF);
  s[at + 1] = char((v >> 8) & 0xFF);
}

void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}

// The byte that makes the bytes from..to sum to 0 modulo 256.
char Checksum(const std::string& s, size_t from, size_t to, size_t skip) {
  unsigned sum = 0;
  for (size_t i = from; i < to; ++i)
    if (i != skip) sum += static_cast<unsigned char>(s[i]);
  return char((256 - sum % 256) % 256);
}

// A region holding [address, address + length), or null.
const std::string* RegionHolding(const Regions& image, uint32_t address, uint64_t length, uint32_t* offset) {
  for (const auto& [start, bytes] : image) {
    if (address < start) continue;
    uint64_t at = uint64_t(address) - start;
    // The range must fit in one region, even where two adjoin: 4 bytes at 0xFFFFE end at offset
    // 0x10002, past the segment's 0x10000, and are refused. The 64-bit sum cannot wrap.
    if (at + length > bytes.size()) continue;
    *offset = uint32_t(at);
    return &bytes;
  }
  return nullptr;
}

}  // namespace

// The regions are used only while the source is Image.
void SetPhysicalMemorySource(PhysicalMemorySource source, Regions regions) {
  S().source = source;
  S().image = std::move(regions);
}

// Rebuilds the entry point so that it refers to the table at kTableAddress, whatever address the
// original held. Without a recognised entry point the result is empty, which PMemOpen reports as
// 0.
Regions SmbiosImage(const std::string& entryPoint, const std::string& table) {
  std::string header(kEntryPointLength, '\0');
  if (entryPoint.size() >= kEntryPointLength && entryPoint.compare(0, 4, "_SM_") == 0) {
    header = entryPoint.substr(0, kEntryPointLength);
  } else if (entryPoint.size() >= 24 && entryPoint.compare(0, 5, "_SM3_") == 0) {
    // The 64-bit entry point's version and revision in the 32-bit form.
    std::memcpy(header.data(), "_SM_", 4);
    header[6] = entryPoint[7];
    header[7] = entryPoint[8];
    header[10] = entryPoint[10];
    // Version 3.2 packs into one byte as 0x32.
    header[30] = char(((entryPoint[7] & 0x0F) << 4) | (entryPoint[8] & 0x0F));
  } else {
    return {};
  }
  std::string structures = table.substr(0, kMaxTable);
  header[5] = char(kEntryPointLength);
  std::memcpy(header.data() + 16, "_DMI_", 5);
  Put16(header, 22, uint32_t(structures.size()));
  Put32(header, 24, kTableAddress);
  // The inner checksum comes first because the outer one, over all 31 bytes, includes it. Any
  // later change to the header would invalidate both.
  header[21] = Checksum(header, 16, kEntryPointLength, 21);
  header[4] = Checksum(header, 0, kEntryPointLength, 4);
  std::string segment(kSegmentSize, '\0');
  segment.replace(0, kEntryPointLength, header);
  return {{kSegment, std::move(segment)}, {kTableAddress, std::move(structures)}};
}

}  // namespace qv

int PMemIsInitialized() { return qv::Image().empty() ? 0 : 1; }

int PMemOpen() { return qv::Image().empty() ? 0 : 1; }

// Returns the first matching address, or 0 if there is none. A match must start before end but may
// run past it.
uint32_t PMemSearch(const char* pattern, uint32_t start, uint32_t end, uint32_t step) {
  if (!pattern || !*pattern || step == 0) return 0;
  size_t length = std::strlen(pattern);
  const auto& image = qv::Image();
  // A 64-bit counter lets the loop finish when end is near the top of the 32-bit range.
  for (uint64_t a = start; a < end; a += step) {
    uint32_t offset = 0;
    const std::string* region = qv::RegionHolding(image, uint32_t(a), length, &offset);
    if (region && region->compare(offset, length, pattern) == 0) return uint32_t(a);
  }
  return 0;
}

// Returns 0 on success and 1 on failure, the reverse of PMemOpen; a failed read leaves the
// destination untouched.
int PMemRead(void* destination, uint32_t address, uint32_t length) {
  if (!destination) return 1;
  uint32_t offset = 0;
  const std::string* region = qv::RegionHolding(qv::Image(), address, length, &offset);
  if (!region) return 1;
  std::memcpy(destination, region->data() + offset, length);
  return 0;
}
