/*
 * Collects key and value pairs about the products, the operating system and the firmware, and
 * joins them into one part of the request. Product and system values go into the items map and
 * firmware values into a separate map, so that BuildQuery can leave the latter out when the user
 * declines. Callers share one lazily made record through GetSystemInfo and fill it before asking
 * for the query. The kernel's name and release come from uname or from a replacement set by tests.
 */
#include "registrar/SystemInfo.h"

#include <sys/utsname.h>

#include <charconv>
#include <memory>

#include "platform/CWnd.h"
#include "platform/ResetRegistry.h"
#include "registrar/BrandProfile.h"
#include "registrar/LanguageProfile.h"
#include "registrar/ProductFile.h"
#include "registrar/RegConstants.h"
#include "registrar/RegistrationSections.h"
#include "registrar/TextChecks.h"

namespace {

constexpr UINT kVersionTextId = 562;

// The static lives inside the function, so it is built on first use whatever the order of
// start-up. The reset goes through Query again and empties this same object.
std::function<bool(CString*, CString*)>& Query() {
  static std::function<bool(CString*, CString*)> query;
  static bool registered = false;
  if (!registered) {
    registered = true;
    qv::RegisterReset("registrar.kernelquery", [] { Query() = nullptr; });
  }
  return query;
}

bool AskKernel(CString* name, CString* release) {
  if (Query()) return Query()(name, release);
  utsname u{};
  // On failure the two texts are left untouched, so callers must test the result before using
  // them.
  if (::uname(&u) != 0) return false;
  *name = u.sysname;
  *release = u.release;
  return true;
}

// The leading number of the text from position *i on, moving past it and
// one following "."; 0 when there is none.
int NextNumber(const std::string& s, size_t* i, bool* found) {
  int n = 0;
  // A number too large for an int counts as not found, like missing digits, and the position then
  // stays where it was.
  auto [p, ec] = std::from_chars(s.data() + *i, s.data() + s.size(), n);
  *found = ec == std::errc();
  if (!*found) return 0;
  *i = size_t(p - s.data());
  // In "6.1.0-13" the position goes from 0 to 2 to 4, then stops at the "-" after the third
  // number.
  if (*i < s.size() && s[*i] == '.') ++*i;
  return n;
}

// The record's pairs after what the text holds: "&" before each but the
// first of the whole text, the value percent-encoded, empty as a blank.
void AppendPairs(const CMapStringToString& map, CString* text) {
  POSITION pos = map.GetStartPosition();
  while (pos) {
    CString key, value;
    map.GetNextAssoc(pos, key, value);
    // Testing the whole text, not this map's first pair, lets a second call continue the same
    // query with the right separator.
    if (!text->IsEmpty()) *text += "&";
    // This has to come before the encoding, so that an empty value is sent as "%20".
    if (value.IsEmpty()) value = " ";
    UrlEncode(value);
    *text += key + "=" + value;
  }
}

CString Decimal(int n) {
  CString s;
  s.Format("%d", n);
  return s;
}

CString ProductKey(int n) { return reg::kProd + Decimal(n); }

std::unique_ptr<CSystemInfo>& Record() {
  static std::unique_ptr<CSystemInfo> record;
  static bool registered = false;
  if (!registered) {
    registered = true;
    qv::RegisterReset("registrar.systeminfo", [] { Record().reset(); });
  }
  return record;
}

}  // namespace

CSystemInfo::CSystemInfo() = default;
CSystemInfo::~CSystemInfo() = default;

CString CSystemInfo::GetItem(const char* key) const { return GetField(m_items, key); }
void CSystemInfo::SetNumOfProds(const CString& n) { SetItem(reg::kNumOfProds, n); }
CString CSystemInfo::GetNumOfProds() const { return GetItem(reg::kNumOfProds); }
void CSystemInfo::SetProdName(const CString& name) { SetItem(reg::kProdName, name); }
CString CSystemInfo::GetProdName() const { return GetItem(reg::kProdName); }
void CSystemInfo::SetOSNameItem(const CString& name) { SetItem(reg::kQ2, name); }
CString CSystemInfo::GetOSNameItem() const { return GetItem(reg::kQ2); }
void CSystemInfo::SetOSVersionItem(const CString& version) { SetItem(reg::kQ3, version); }
CString CSystemInfo::GetOSVersionItem() const { return GetItem(reg::kQ3); }

void CSystemInfo::CollectListedProducts(const std::vector<CString>& products) {
  SetNumOfProds(Decimal(int(products.size())));
  // Keys count from 1: the product at index 0 goes under "prod1".
  for (size_t i = 0; i < products.size(); ++i) SetItem(ProductKey(int(i) + 1), products[i]);
}

void CSystemInfo::CollectProductFileProducts() {
  CProductFile* file = GetProductFile();
  // Without a product file, the items already stored stay as they are.
  if (!file) return;
  SetProdName(file->GetProductName());
  int language = GetLanguageProfile()->GetLanguageId();
  int n = file->GetProductCount(language);
  if (n > 0) {
    SetNumOfProds(Decimal(n));
    for (int i = 0; i < n; ++i) SetItem(ProductKey(i + 1), file->GetProduct(language, i));
    return;
  }
  CString part = file->GetPartNumber();
  // The trimmed copy serves the emptiness test; the part number itself is stored with its blanks.
  CString trimmed = part;
  trimmed.Trim();
  if (trimmed.IsEmpty()) return;
  SetNumOfProds("1");
  SetItem(ProductKey(1), part);
}

void CSystemInfo::GetBiosInfo(CString* manufacturer, CString* productName, CString* serial) const {
  // Each output is optional: a null pointer skips that value.
  if (manufacturer) *manufacturer = GetField(m_bios, reg::kQ15);
  if (productName) *productName = GetField(m_bios, reg::kQ16);
  if (serial) *serial = GetField(m_bios, reg::kQ17);
}

const CString& CSystemInfo::BuildQuery() {
  // The text is rebuilt on each call in a member, so the reference returned earlier shows the new
  // contents. A caller that needs the old text must copy it.
  m_strQuery.Empty();
  AppendPairs(m_items, &m_strQuery);
  if (m_bSendSystemInfo) AppendPairs(m_bios, &m_strQuery);
  return m_strQuery;
}

CString CSystemInfo::GetVersionText() {
  CString text;
  text.LoadString(kVersionTextId);
  return text + GetBrandProfile()->GetBrandName() + " " + AfxGetAppName();
}

CSystemInfo* GetSystemInfo() {
  auto& record = Record();
  // After DeleteSystemInfo the next call makes a fresh, empty record, and pointers handed out
  // before it are dangling.
  if (!record) record = std::make_unique<CSystemInfo>();
  return record.get();
}

void DeleteSystemInfo() { Record().reset(); }

CString GetOSName() {
  CString name, release;
  return AskKernel(&name, &release) ? name : CString();
}

CString GetOSVersion() {
  CString name, release;
  if (!AskKernel(&name, &release)) return CString();
  const std::string& r = release.str();
  size_t i = 0;
  bool found = false;
  int major = NextNumber(r, &i, &found);
  // A release that does not start with a number gives an empty text; later numbers that are
  // missing count as 0, so "5.15" becomes "V5.15 (Build 0)".
  if (!found) return CString();
  int minor = NextNumber(r, &i, &found);
  int build = found ? NextNumber(r, &i, &found) : 0;
  CString text;
  // The mask keeps the low 16 bits of the build: 70000 is shown as 4464.
  text.Format("V%d.%d (Build %d)", major, minor, build & 0xFFFF);
  return text;
}

namespace reg {
void SetKernelQueryForTest(std::function<bool(CString* name, CString* release)> query) { Query() = std::move(query); }
}  // namespace reg
