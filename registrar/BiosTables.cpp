// The machine's manufacturer, product name and serial number from its
// firmware tables: the SMBIOS entry point ("_SM_"), the legacy DMI entry
// point ("_DMI_") and IBM's vital product data (VPD), searched for in the
// BIOS segment from 0xF0000. The memory is the platform's image of the
// tables (platform/PhysicalMemory.h); every read stays inside the table
// it was given. Each step is written to standard output.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/PhysicalMemory.h"
#include "registrar/RegConstants.h"
#include "registrar/RegOutput.h"
#include "registrar/RegistrationSections.h"
#include "registrar/SystemInfo.h"

namespace {

constexpr uint32_t kSearchStart = 0xF0000;
constexpr uint32_t kSearchEnd = 0xFFFFF;
constexpr uint32_t kStep = 16;
constexpr size_t kVpdLength = 48;
constexpr char kMaker[] = "ZORVIK";
constexpr BYTE kSystemInformation = 1;
// The smallest formatted part a structure can have: type, length, handle.
constexpr size_t kMinFormatted = 4;

void Line(const char* text) { reg::WriteLine(text); }

BYTE SumOf(const BYTE* bytes, size_t count) {
  unsigned sum = 0;
  for (size_t i = 0; i < count; ++i) sum += bytes[i];
  return BYTE(sum);
}

void ChecksumLine(BYTE sum) {
  char text[64];
  std::snprintf(text, sizeof text, "                Calculated Checksum   = 0x%2.2X", unsigned(sum));
  Line(text);
}

// The text of string number n of the structure whose strings start at
// `strings` (n from 1; 0 names none). It counts only if it is not empty
// and ends inside the table; a number past the structure's last string
// names none.
CString StructureString(const std::vector<BYTE>& table, size_t strings, BYTE n) {
  if (n == 0) return CString();
  size_t at = strings;
  for (BYTE k = 1; k < n; ++k) {
    if (at >= table.size() || table[at] == 0) return CString();
    const void* end = std::memchr(table.data() + at, 0, table.size() - at);
    if (!end) return CString();
    at = size_t(static_cast<const BYTE*>(end) - table.data()) + 1;
  }
  if (at >= table.size()) return CString();
  const void* end = std::memchr(table.data() + at, 0, table.size() - at);
  if (!end) return CString();
  size_t length = size_t(static_cast<const BYTE*>(end) - table.data()) - at;
  return CString(std::string(reinterpret_cast<const char*>(table.data() + at), length).c_str());
}

}  // namespace

struct BiosTableKind {
  const char* firstLine;
  const char* pattern;
  size_t headerLength;
  size_t lengthAt;   // 16-bit table length
  size_t addressAt;  // 32-bit table address
  const char* readLine;
  const char* badChecksumLine;
};

namespace {

const BiosTableKind* Kinds();

}  // namespace

bool CSystemInfo::LoadPmem() {
  // The operations are the platform's: no library is loaded for them.
  Line("BiosProcessing: Preparing to load pmemw.dll");
  Line("BiosProcessing: Attempting to load PMEM.DLL");
  Line("BiosProcessing: Attempting to find PMemIsInitialized routine");
  Line("BiosProcessing: Attempting PMemIsInitialized");
  bool ok = PMemIsInitialized() != 0;
  if (ok) {
    Line("BiosProcessing: Attempting to find PMemOpen routine");
    Line("BiosProcessing: Attempting PMemOpen");
    ok = PMemOpen() != 0;
  }
  if (ok) {
    Line("BiosProcessing: Attempting to find PMemSearch routine");
    Line("BiosProcessing: Attempting to find PMemRead routine");
    return true;
  }
  Line("BiosProcessing: Failure-Accessing Bios is not possible");
  return false;
}

void CSystemInfo::StoreBios(const char* key, const char* label, const CString& value) {
  reg::WriteLine(std::string(label) + value.c_str());
  m_bios.SetAt(key, value);
}

// The walk over the structures: each is its type, the length of its
// formatted part (the two leading bytes included), the formatted part,
// then strings ending in two zero bytes. It stops when fewer than 2 bytes
// are left, at a formatted length too small to hold a structure, or at a
// structure whose strings do not end inside the table.
bool CSystemInfo::FindType1(const std::vector<BYTE>& table) {
  size_t at = 0;
  while (table.size() - at >= 2) {
    BYTE type = table[at];
    size_t formatted = table[at + 1];
    if (formatted < kMinFormatted) return false;
    if (type == kSystemInformation && at + 8 <= table.size()) {
      Line("BiosProcessing: Searching for Manufacturer, ProductName, Serial");
      size_t strings = at + formatted;
      // A field past the formatted part is not there.
      auto number = [&](size_t offset) { return offset < formatted ? table[at + offset] : BYTE(0); };
      bool found = false;
      struct Field {
        size_t offset;
        const char* key;
        const char* label;
      } fields[] = {{4, reg::kQ15, "BiosProcessing: Manufacturer= "},
                    {5, reg::kQ16, "BiosProcessing: ProductName= "},
                    {7, reg::kQ17, "BiosProcessing: serial= "}};
      for (const Field& f : fields) {
        CString value = StructureString(table, strings, number(f.offset));
        if (value.IsEmpty()) continue;
        StoreBios(f.key, f.label, value);
        found = true;
      }
      return found;
    }
    size_t next = at + formatted;
    while (next + 1 < table.size() && !(table[next] == 0 && table[next + 1] == 0)) ++next;
    if (next + 1 >= table.size()) return false;
    at = next + 2;
  }
  return false;
}

bool CSystemInfo::ReadTables(const BiosTableKind& kind) {
  Line(kind.firstLine);
  uint32_t start = kSearchStart;
  for (;;) {
    uint32_t at = PMemSearch(kind.pattern, start, kSearchEnd, kStep);
    if (!at) return false;
    Line(kind.readLine);
    BYTE header[32] = {};
    if (PMemRead(header, at, uint32_t(kind.headerLength))) return false;
    if (BYTE sum = SumOf(header, kind.headerLength)) {
      Line(kind.badChecksumLine);
      ChecksumLine(sum);
      start = at + kStep;
      continue;
    }
    size_t length = size_t(header[kind.lengthAt]) | (size_t(header[kind.lengthAt + 1]) << 8);
    uint32_t address = uint32_t(header[kind.addressAt]) | (uint32_t(header[kind.addressAt + 1]) << 8) |
                       (uint32_t(header[kind.addressAt + 2]) << 16) | (uint32_t(header[kind.addressAt + 3]) << 24);
    Line("BiosProcessing: Attempting to copy StructTable to local memory ");
    std::vector<BYTE> table(length);
    if (length && PMemRead(table.data(), address, uint32_t(length))) return false;
    Line("BiosProcessing: Searching for Type 1 structure");
    return FindType1(table);
  }
}

bool CSystemInfo::ReadSmbios() { return ReadTables(Kinds()[0]); }
bool CSystemInfo::ReadDmi() { return ReadTables(Kinds()[1]); }

bool CSystemInfo::ReadVpd() {
  Line("BiosProcessing: Searching memory for VPD Data");
  uint32_t start = kSearchStart;
  for (;;) {
    uint32_t at = PMemSearch("\xAA\x55", start, kSearchEnd, kStep);
    if (!at) return false;
    Line("BiosProcessing: Reading VPD Structure ");
    BYTE vpd[kVpdLength];
    if (PMemRead(vpd, at, uint32_t(kVpdLength))) return false;
    char address[16];
    std::snprintf(address, sizeof address, "0x%8.8X\n", unsigned(at));
    reg::Write(address);
    reg::WriteHexDump(vpd, kVpdLength);
    Line("BiosProcessing: Checking Signature of VPD Structure ");
    if (std::memcmp(vpd + 2, "VPD", 3) != 0) {
      start = at + kStep;
      continue;
    }
    if (BYTE sum = SumOf(vpd, kVpdLength - 1)) {
      Line("BiosProcessing: Invalid VPD Data found. Checksum failure.");
      ChecksumLine(sum);
    }
    auto field = [&](size_t offset) {
      size_t n = 0;
      while (n < 7 && vpd[offset + n]) ++n;
      return CString(std::string(reinterpret_cast<const char*>(vpd + offset), n).c_str());
    };
    StoreBios(reg::kQ15, "BiosProcessing: Manufacturer= ", kMaker);
    StoreBios(reg::kQ16, "BiosProcessing: ProductName= ", field(40));
    StoreBios(reg::kQ17, "BiosProcessing: serial= ", field(22));
    return true;
  }
}

int CSystemInfo::CollectBiosInfo() {
  for (const char* key : {reg::kQ15, reg::kQ16, reg::kQ17}) m_bios.SetAt(key, "");
  if (!LoadPmem()) return 0;
  if (!ReadSmbios() && !ReadDmi() && !ReadVpd()) return 0;
  if (GetField(m_bios, reg::kQ15) != kMaker) m_bios.SetAt(reg::kQ17, "");
  return 1;
}

namespace {

const BiosTableKind* Kinds() {
  static const BiosTableKind kinds[] = {
      {"BiosProcessing: Searching memory for SMBIOS Structure Table Header", "_SM_", 31, 22, 24,
       "BiosProcessing: Reading SMBIOS Structure Table header ",
       "BiosProcessing: Invalid _SM_ Structure Table Header found. Checksum failure."},
      {"BiosProcessing: Searching memory for DMI Structure Table Header", "_DMI_", 15, 6, 8,
       "BiosProcessing: Reading DMI Structure Table header ",
       "BiosProcessing: Invalid _DMI_ Structure Table Header found. Checksum failure."},
  };
  return kinds;
}

}  // namespace

namespace reg {

void WriteHexDump(const BYTE* bytes, size_t count) {
  for (size_t line = 0; line < count; line += 16) {
    std::string out;
    size_t n = std::min<size_t>(16, count - line);
    for (size_t i = 0; i < 16; ++i) {
      if (i < n) {
        if (i >= 2 && i % 2 == 0) out += ' ';
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", unsigned(bytes[line + i]));
        out += hex;
      } else {
        out += "  ";
      }
    }
    out += "   |";
    for (size_t i = 0; i < 16; ++i) {
      if (i >= n) {
        out += ' ';
        continue;
      }
      auto c = static_cast<signed char>(bytes[line + i]);
      out += c < 32 || c == 127 ? '.' : char(c);
    }
    out += "|\n";
    Write(out);
  }
}

}  // namespace reg
