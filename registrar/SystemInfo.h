// What the registration says about the machine and the products: the
// operating system's name and version, the products being registered, and
// the manufacturer, model and serial number the machine's SMBIOS, DMI or
// VPD tables declare (read through the platform's memory image of them,
// platform/PhysicalMemory.h). It forms one part of the request and the
// program's version text.
#pragma once

#include <functional>
#include <vector>

#include "platform/CMapStringToString.h"
#include "platform/CString.h"

struct BiosTableKind;

class CSystemInfo {
 public:
  CSystemInfo();
  virtual ~CSystemInfo();
  CSystemInfo(const CSystemInfo&) = delete;
  CSystemInfo& operator=(const CSystemInfo&) = delete;

  // Any key of the items map ("q2", "q3", "numOfProds", "prodName", "prod1",
  // ...); an absent key reads as the empty string.
  void SetItem(const char* key, const CString& value) { m_items.SetAt(key, value); }
  CString GetItem(const char* key) const;
  const CMapStringToString& GetItems() const { return m_items; }
  void SetNumOfProds(const CString& n);
  CString GetNumOfProds() const;
  void SetProdName(const CString& name);
  CString GetProdName() const;
  void SetOSNameItem(const CString& name);
  CString GetOSNameItem() const;
  void SetOSVersionItem(const CString& version);
  CString GetOSVersionItem() const;

  // Whether the user agrees to send what the machine's tables say.
  void SetSendSystemInfo(BOOL send) { m_bSendSystemInfo = send; }
  BOOL GetSendSystemInfo() const { return m_bSendSystemInfo; }

  // The products named on the command line: "numOfProds" their count and
  // "prod1", "prod2", ... each in order ("0" and none for no products).
  void CollectListedProducts(const std::vector<CString>& products);
  // The product file's name, and its product list for the current
  // language, or its part number when that list is empty.
  void CollectProductFileProducts();

  // Fills "q15", "q16" and "q17" from the firmware tables: 1 when a table
  // was found, else 0. A serial number is kept only for the maker's own
  // machines (manufacturer exactly "ZORVIK").
  int CollectBiosInfo();
  void GetBiosInfo(CString* manufacturer, CString* productName, CString* serial) const;

  // The items' pairs in map order, then, when sending is allowed, those of
  // the firmware tables; values percent-encoded, an empty one as a blank.
  const CString& BuildQuery();

  // String 562 ("KLV 2.11.991022 "), the brand name, a blank and the
  // application's name.
  static CString GetVersionText();

 private:
  bool LoadPmem();
  // The SMBIOS ("_SM_") and legacy DMI ("_DMI_") entry points share one
  // reader; VPD has its own.
  bool ReadTables(const struct BiosTableKind& kind);
  bool ReadSmbios();
  bool ReadDmi();
  bool ReadVpd();
  bool FindType1(const std::vector<BYTE>& table);
  void StoreBios(const char* key, const char* label, const CString& value);

  CString m_strQuery;
  CMapStringToString m_items;
  CMapStringToString m_bios;
  BOOL m_bSendSystemInfo = TRUE;
};

// The record, made on the first call; DeleteSystemInfo (the exit clean-up)
// deletes it.
CSystemInfo* GetSystemInfo();
void DeleteSystemInfo();

// The running kernel as the Windows platform query described the system:
// the name ("Linux") and "V" + major.minor + " (Build " + patch + ")" of its
// release (6.1.0 gives "V6.1 (Build 0)"); empty texts when the query fails.
CString GetOSName();
CString GetOSVersion();

namespace reg {
// Tests answer the kernel query: false means it failed (null: the system's
// own, also after the reset registry runs).
void SetKernelQueryForTest(std::function<bool(CString* name, CString* release)> query);
// 16 bytes a line: the bytes in hexadecimal, paired, then as characters
// between bars; written to standard output.
void WriteHexDump(const BYTE* bytes, size_t count);
}  // namespace reg
