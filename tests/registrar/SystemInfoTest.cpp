/*
 * Checks how the system's name and version are formed and how the maker, product and serial number
 * are read from firmware tables. The kernel query is replaced by fixed answers, and physical
 * memory by images built byte by byte. A test builds a table, wraps it with an entry point, lays
 * both out with ImageOf and hands them to Collect, which installs the image and reads it with a
 * new CSystemInfo. The memory source and the log are shared, so Collect replaces the source each
 * time and a test drops old output before it compares messages.
 */
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "platform/PhysicalMemory.h"
#include "registrar/SystemInfo.h"
#include "tests/registrar/RegistrarTestSupport.h"

namespace {

TEST(SystemInfoTest, KernelNameAndVersion) {
  struct Row {
    bool ok;
    const char* name;
    const char* release;
    const char* osName;
    const char* osVersion;
  };
  // The first three numbers become major, minor and build, and missing ones count as 0. The build
  // keeps its low 16 bits: 70000 - 65536 = 4464. A release that does not start with a number gives
  // an empty version but keeps the name; a failed query gives neither, even though the strings
  // were filled in.
  const Row rows[] = {{true, "Linux", "6.1.0", "Linux", "V6.1 (Build 0)"},
                      {true, "Linux", "6.1.0-18-amd64", "Linux", "V6.1 (Build 0)"},
                      {true, "Linux", "5.15.153.1-microsoft-standard", "Linux", "V5.15 (Build 153)"},
                      {true, "Linux", "4.19", "Linux", "V4.19 (Build 0)"},
                      {true, "Linux", "3", "Linux", "V3.0 (Build 0)"},
                      {true, "Linux", "2.6.70000", "Linux", "V2.6 (Build 4464)"},
                      {true, "Linux", "rc1", "Linux", ""},
                      {false, "Linux", "6.1.0", "", ""}};
  for (const Row& r : rows) {
    // The lambda holds a reference to the loop's row, so it must be replaced before that row goes
    // away. The next round does this, and the nullptr after the loop puts the real query back.
    reg::SetKernelQueryForTest([&](CString* name, CString* release) {
      *name = r.name;
      *release = r.release;
      return r.ok;
    });
    EXPECT_EQ(GetOSName(), r.osName) << r.release;
    EXPECT_EQ(GetOSVersion(), r.osVersion) << r.release;
  }
  reg::SetKernelQueryForTest(nullptr);
  EXPECT_EQ(GetOSName(), "Linux");
  // The real kernel's version differs from machine to machine, so just the leading "V" can be
  // checked.
  EXPECT_EQ(GetOSVersion().Left(1), "V");
}

TEST(SystemInfoTest, VersionText) { EXPECT_EQ(CSystemInfo::GetVersionText(), "KLV 2.11.991022 Zorvik registrar"); }

}  // namespace

namespace {

using Image = std::vector<std::pair<uint32_t, std::string>>;

constexpr uint32_t kSegment = 0xF0000;
// Lies outside the 64 KB segment, so the readers must follow the address in the entry point. Its
// low half is 0x0000 and its high half 0x0020.
constexpr uint32_t kTable = 0x200000;

// Stores the low 16 bits of v, low byte first, and drops higher ones: 0x0020 is written as 20 00.
// The string must already reach at + 1.
void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = char(v & 0xFF);
  s[at + 1] = char((v >> 8) & 0xFF);
}

// A 31-byte SMBIOS entry point for a table of the length at kTable; its
// checksum made good or left bad.
std::string EntryPoint(size_t tableLength, bool good) {
  std::string h(31, '\0');
  h.replace(0, 4, "_SM_");
  h[5] = 31;
  h.replace(16, 5, "_DMI_");
  Put16(h, 22, uint32_t(tableLength));
  Put16(h, 24, kTable & 0xFFFF);
  Put16(h, 26, kTable >> 16);
  // Byte 4 is still zero while the sum is taken, so the value put there brings the total to a
  // multiple of 256. A sum of 933 leaves 165, and 256 - 165 = 91 makes 1024. The outer modulo
  // turns 256 into 0 when the sum already fits. A bad header is one off.
  unsigned sum = 0;
  for (char c : h) sum += static_cast<unsigned char>(c);
  h[4] = char((256 - sum % 256) % 256 + (good ? 0 : 1));
  return h;
}

// Takes int values so that bytes above 127 and zeros can be listed directly; a zero is added like
// any other byte.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += char(b);
  return s;
}

// A Type 1 structure: manufacturer 1, product 2, serial 3.
std::string Type1(const std::string& maker, const std::string& product, const std::string& serial) {
  // The formatted part is 8 bytes long, with the string numbers at offsets 4, 5 and 7. Of the two
  // closing zeros the first ends the serial number and the second ends the string set.
  return Bytes({1, 8, 0x01, 0x00, 1, 2, 0, 3}) + maker + '\0' + product + '\0' + serial + '\0' + '\0';
}

// The second text is written over the first. A 31-byte entry point at 0 reaches to offset 30, so
// one at 16 replaces its last 15 bytes; an empty second text leaves the first whole. Each
// replacement has equal length, so the segment stays 0x10000 bytes long.
Image ImageOf(const std::string& segmentAt0, const std::string& segmentAt16, const std::string& table) {
  std::string segment(0x10000, '\0');
  segment.replace(0, segmentAt0.size(), segmentAt0);
  segment.replace(16, segmentAt16.size(), segmentAt16);
  return {{kSegment, segment}, {kTable, table}};
}

struct Bios {
  int found;
  CString maker, product, serial;
};

// The image must be installed before the read. A new CSystemInfo for each call keeps values of an
// earlier image out of the result.
Bios Collect(const Image& image) {
  qv::SetPhysicalMemorySource(qv::PhysicalMemorySource::Image, image);
  CSystemInfo info;
  Bios b;
  b.found = info.CollectBiosInfo();
  info.GetBiosInfo(&b.maker, &b.product, &b.serial);
  return b;
}

TEST(BiosTablesTest, TheFirstGoodEntryPointNamesTheMachine) {
  // The leading type 0 structure has a 4-byte formatted part and no strings, just the two closing
  // zeros. The walk has to step over these 6 bytes to reach Type 1.
  std::string table = Bytes({0, 4, 0, 0}) + std::string("\0\0", 2) + Type1("ZORVIK", "X1", "S9");
  regtest::TakeOutput();
  Bios b = Collect(ImageOf(EntryPoint(table.size(), false), EntryPoint(table.size(), true), table));
  EXPECT_EQ(b.found, 1);
  EXPECT_EQ(b.maker, "ZORVIK");
  EXPECT_EQ(b.product, "X1");
  EXPECT_EQ(b.serial, "S9");
  // The good header's first bytes overlap the bad one's last: the sum of
  // the bad one is what it is.
  std::string out = regtest::TakeOutput();
  // The pattern accepts two hex digits of any value, because the overlap and not the test decides
  // the bad sum.
  EXPECT_TRUE(std::regex_search(out, std::regex("Checksum failure.\n                Calculated Checksum   = "
                                                "0x[0-9A-F]{2}\nBiosProcessing: Reading")))
      << out;
  EXPECT_NE(out.find("BiosProcessing: Searching memory for SMBIOS Structure Table Header\n"
                     "BiosProcessing: Reading SMBIOS Structure Table header \n"
                     "BiosProcessing: Invalid _SM_ Structure Table Header found. Checksum failure.\n"),
            std::string::npos);
  EXPECT_NE(out.find("BiosProcessing: Reading SMBIOS Structure Table header \n"
                     "BiosProcessing: Attempting to copy StructTable to local memory \n"
                     "BiosProcessing: Searching for Type 1 structure\n"
                     "BiosProcessing: Searching for Manufacturer, ProductName, Serial\n"
                     "BiosProcessing: Manufacturer= ZORVIK\n"
                     "BiosProcessing: ProductName= X1\n"
                     "BiosProcessing: serial= S9\n"),
            std::string::npos)
      << out;
}

TEST(BiosTablesTest, StructureWalksStayInsideTheTable) {
  auto collect = [](const std::string& table) {
    return Collect(ImageOf(EntryPoint(table.size(), true), "", table));
  };
  // A type 4 structure of length 5 with two closing zeros puts the next one at offset 7. The
  // 7-byte table is refused because the serial's byte 7 would lie outside it. With formatted
  // length 6 that byte exists but belongs to the strings, so it is not taken as a serial number. A
  // missing string leaves its field empty while the machine still counts as found.
  struct Row {
    const char* why;
    std::string table;
    int found;
    const char* maker;
    const char* product;
    const char* serial;
  } rows[] = {
      {"another maker keeps no serial", Type1("ACME", "X1", "S9"), 1, "ACME", "X1", ""},
      {"formatted length 2 ends the walk", Bytes({0, 2, 0, 0}) + Type1("ZORVIK", "X1", "S9"), 0, "", "", ""},
      {"formatted length 0 ends the walk", Bytes({7, 0}) + Type1("ZORVIK", "X1", "S9"), 0, "", "", ""},
      {"a structure without strings is skipped", Bytes({4, 5, 0, 0, 9, 0, 0}) + Type1("ZORVIK", "X1", "S9"), 1,
       "ZORVIK", "X1", "S9"},
      {"string number 0 names none", Bytes({1, 8, 0, 0, 0, 1, 0, 0}) + "X1" + '\0' + '\0', 1, "", "X1", ""},
      {"a number past the last string names none", Bytes({1, 8, 0, 0, 1, 5, 0, 2}) + "ZORVIK" + '\0' + '\0', 1,
       "ZORVIK", "", ""},
      {"a string that runs off the end counts not", Bytes({1, 8, 0, 0, 1, 2, 0, 0}) + "ZORVIK" + '\0' + "X1", 1,
       "ZORVIK", "", ""},
      {"an eighth byte outside the table", Bytes({1, 7, 0, 0, 1, 0, 0}), 0, "", "", ""},
      {"a short formatted part has no serial", Bytes({1, 6, 0, 0, 1, 2}) + "ZORVIK" + '\0' + "X1" + '\0' + '\0',
       1, "ZORVIK", "X1", ""},
      {"strings that never end", Bytes({3, 4, 0, 0}) + "abc" + Type1("ZORVIK", "X1", "S9").substr(0, 3), 0, "", "",
       ""},
      {"an empty table", "", 0, "", "", ""},
      {"one byte", Bytes({1}), 0, "", "", ""},
  };
  for (const Row& r : rows) {
    Bios b = collect(r.table);
    EXPECT_EQ(b.found, r.found) << r.why;
    EXPECT_EQ(b.maker, r.maker) << r.why;
    EXPECT_EQ(b.product, r.product) << r.why;
    EXPECT_EQ(b.serial, r.serial) << r.why;
  }
}

TEST(BiosTablesTest, LegacyDmiAndVpdTables) {
  // A legacy "_DMI_" entry point alone.
  std::string table = Type1("ZORVIK", "D1", "D2");
  // This header is 15 bytes long, with its checksum at offset 5, the table's length at 6 and the
  // address in two halves at 8 and 10.
  std::string dmi(15, '\0');
  dmi.replace(0, 5, "_DMI_");
  Put16(dmi, 6, uint32_t(table.size()));
  Put16(dmi, 8, kTable & 0xFFFF);
  Put16(dmi, 10, kTable >> 16);
  unsigned sum = 0;
  for (char c : dmi) sum += static_cast<unsigned char>(c);
  dmi[5] = char((256 - sum % 256) % 256);
  Bios b = Collect(ImageOf("", dmi, table));
  EXPECT_EQ(b.found, 1);
  EXPECT_EQ(b.product, "D1");
  EXPECT_EQ(b.serial, "D2");

  // VPD: its values are used even with a bad checksum, after a hex dump.
  std::string vpd(48, ' ');
  vpd.replace(0, 5, "\xAA\x55VPD");
  vpd.replace(22, 7, "SER1234");
  // The length 7 keeps the zero inside the literal. The field fills offsets 40 to 46, but the
  // product ends at that zero and reads "MOD".
  vpd.replace(40, 7, "MOD\0XYZ", 7);
  vpd[47] = '\x7F';
  regtest::TakeOutput();
  // The text at offset 0 shares just the first two bytes with the VPD mark, so the search must
  // pass it and go on to offset 16. That is why the dump begins at 0x000F0010.
  b = Collect(ImageOf(Bytes({0xAA, 0x55, 'x'}), vpd, ""));
  EXPECT_EQ(b.found, 1);
  // The block holds no maker's name; the reader supplies this one itself.
  EXPECT_EQ(b.maker, "ZORVIK");
  EXPECT_EQ(b.product, "MOD");
  EXPECT_EQ(b.serial, "SER1234");
  std::string out = regtest::TakeOutput();
  // The dump shows 16 bytes a row in pairs and prints a dot for 0xAA. The serial number at offset
  // 22 therefore comes after six blanks in the second row.
  EXPECT_NE(out.find("BiosProcessing: Reading VPD Structure \n0x000F0010\n"
                     "AA55 5650 4420 2020 2020 2020 2020 2020   |.UVPD           |\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("   |      SER1234   |\n"), std::string::npos) << out;
  EXPECT_NE(out.find("BiosProcessing: Invalid VPD Data found. Checksum failure.\n                Calculated Checksum   = 0x"),
            std::string::npos);
}

TEST(BiosTablesTest, WithoutAnImageNothingIsReadAndTheQueryHasBlanks) {
  qv::SetPhysicalMemorySource(qv::PhysicalMemorySource::None);
  CSystemInfo info;
  info.CollectListedProducts({"prodA"});
  info.SetProdName("Name");
  info.SetOSNameItem("Linux");
  info.SetOSVersionItem("V6.1 (Build 0)");
  EXPECT_EQ(info.CollectBiosInfo(), 0);
  EXPECT_EQ(info.BuildQuery(),
            "numOfProds=1&q2=Linux&q3=V6%2e1%20%28Build%200%29&prod1=prodA&prodName=Name&q17=%20&q15=%20&q16=%20");
  // Turning sending off drops just the firmware pairs q17, q15 and q16. q2 and q3 keep the values
  // set above; blanking those is left to the page.
  info.SetSendSystemInfo(FALSE);
  EXPECT_EQ(info.BuildQuery(), "numOfProds=1&q2=Linux&q3=V6%2e1%20%28Build%200%29&prod1=prodA&prodName=Name");
  std::string out = regtest::Output();
  EXPECT_NE(out.find("BiosProcessing: Attempting PMemIsInitialized\nBiosProcessing: Failure-Accessing Bios is not "
                     "possible\n"),
            std::string::npos);
}

TEST(BiosTablesTest, TheSystemsOwnTablesBecomeAnImageTheReadersFind) {
  std::string table = Type1("ZORVIK", "Sys", "1");
  // Both forms of the system's entry point.
  std::string v2 = EntryPoint(0, true);
  std::string v3 = "_SM3_" + std::string(19, '\0');
  v3[7] = 3;
  for (const std::string& entry : {v2, v3}) {
    Image image = qv::SmbiosImage(entry, table);
    ASSERT_EQ(image.size(), 2u);
    Bios b = Collect(image);
    EXPECT_EQ(b.found, 1);
    EXPECT_EQ(b.product, "Sys");
  }
  EXPECT_TRUE(qv::SmbiosImage("_XX_", table).empty());
  EXPECT_TRUE(qv::SmbiosImage("_SM_", table).empty());  // too short
  // A table longer than the entry point can say is cut at 65535 bytes.
  Image big = qv::SmbiosImage(v2, std::string(70000, '\x7F'));
  // The length field has 16 bits, and 65535 is the largest value it holds.
  EXPECT_EQ(big[1].second.size(), 65535u);
}

TEST(PhysicalMemoryTest, SearchesAndReadsStayInTheImage) {
  qv::SetPhysicalMemorySource(qv::PhysicalMemorySource::Image, {{0x1000, "abcdefgh"}, {0x2000, "xyz"}});
  EXPECT_EQ(PMemIsInitialized(), 1);
  EXPECT_EQ(PMemSearch("ef", 0x1000, 0x3000, 1), 0x1004u);
  // From 0x1000 in steps of 16 the next address tried is 0x1010, so the match at 0x1004 is passed
  // over.
  EXPECT_EQ(PMemSearch("ef", 0x1000, 0x3000, 16), 0u);  // not at a step
  EXPECT_EQ(PMemSearch("yz", 0x1000, 0x3000, 1), 0x2001u);
  EXPECT_EQ(PMemSearch("yz", 0x1000, 0x2001, 1), 0u);    // below the end only
  // "h" is the last byte of the first region and "x" the first of the second, but 0x1007 and
  // 0x2000 are not neighbours.
  EXPECT_EQ(PMemSearch("hx", 0x1000, 0x3000, 1), 0u);    // regions do not join
  EXPECT_EQ(PMemSearch("", 0x1000, 0x3000, 1), 0u);
  EXPECT_EQ(PMemSearch("a", 0x1000, 0x3000, 0), 0u);
  // Adding 16 to 0xFFFFFFF0 gives 0 in 32 bits; a search that compared just with the end address
  // would begin again from the bottom.
  EXPECT_EQ(PMemSearch("a", 0xFFFFFFF0u, 0xFFFFFFFFu, 16), 0u);  // no wrap past the top
  char buffer[8] = {};
  EXPECT_EQ(PMemRead(buffer, 0x1002, 3), 0);
  EXPECT_EQ(std::string(buffer, 3), "cde");
  // The first region ends at 0x1007, so three bytes from 0x1006 are one too many. The next reads
  // start one byte before the region and run over the top of the address range. Success is 0, and
  // a refused read gives another value.
  EXPECT_NE(PMemRead(buffer, 0x1006, 3), 0);
  EXPECT_NE(PMemRead(buffer, 0x0FFF, 2), 0);
  EXPECT_NE(PMemRead(buffer, 0xFFFFFFFFu, 2), 0);
  EXPECT_NE(PMemRead(nullptr, 0x1000, 1), 0);
  qv::SetPhysicalMemorySource(qv::PhysicalMemorySource::None);
  EXPECT_EQ(PMemIsInitialized(), 0);
  EXPECT_EQ(PMemOpen(), 0);
  EXPECT_NE(PMemRead(buffer, 0x1000, 1), 0);
}

}  // namespace

namespace {

// Random tables behind good and bad entry points, random VPD blocks: the
// readers stay inside what the image holds (the sanitizers watch) and keep
// only strings that end inside their table.
TEST(BiosTablesTest, RandomTablesAreReadWithinBounds) {
  // The fixed seed gives the generator the same number sequence in each run.
  std::mt19937 random(121);
  for (int round = 0; round < 300; ++round) {
    std::string table;
    // Three bytes in four are drawn from 0 to 7, so small types, lengths and string numbers come
    // up often and the walks get further than with evenly spread bytes. The insertion point runs
    // up to the table's end, and the + 1 also prevents a modulo by zero.
    for (int i = int(random() % 300); i > 0; --i) table += char(random() % 4 ? random() % 8 : random());
    if (round % 3 == 0) table.insert(random() % (table.size() + 1), Type1("ZORVIK", "R", "S"));
    // The stated length may exceed the real table by one or two bytes, so the readers must also
    // respect where the region ends.
    std::string first = EntryPoint(table.size() + random() % 3, random() % 2);
    std::string second = round % 4 ? EntryPoint(table.size(), true) : std::string("\xAA\x55VPD", 5);
    // The text is never empty here, so the modulo is valid, and at least one byte is cut off.
    if (round % 5 == 0) second.resize(random() % second.size());
    Bios b = Collect(ImageOf(first, second, table));
    // Only the maker's own machines keep a serial number.
    if (b.maker != "ZORVIK") {
      EXPECT_LE(b.maker.GetLength(), int(table.size()));
      EXPECT_EQ(b.serial, "");
    }
  }
}

}  // namespace
