/*
 * Holds what the user enters and turns it into request text and registry values. The name, address
 * and phone sections write into the record's own field map, so BuildQuery sends their values along
 * with the rest. The one instance is made on demand and dropped by DeleteRegistrationData or the
 * reset registry.
 */
#include "registrar/RegistrationData.h"

#include <memory>

#include "platform/ResetRegistry.h"
#include "registrar/BrandProfile.h"
#include "registrar/RegCommandLineInfo.h"
#include "registrar/RegConstants.h"
#include "registrar/RegistrySettings.h"
#include "registrar/SystemInfo.h"
#include "registrar/TextChecks.h"

namespace {

constexpr char kRegressionClientNumber[] = "18538Y966181R26";
constexpr char kRegressionVersion[] = "KLV Regression Test Version";
constexpr UINT kPermissionGiven = 558;
constexpr UINT kPermissionRefused = 559;

std::unique_ptr<CRegistrationData>& Record() {
  static std::unique_ptr<CRegistrationData> record;
  static bool registered = false;
  if (!registered) {
    registered = true;
    qv::RegisterReset("registrar.record", [] { Record().reset(); });
  }
  return record;
}

CString Str(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

}  // namespace

// The map is declared before the sections, so it exists when they take its address and is
// destroyed after them.
CRegistrationData::CRegistrationData() : name_(&fields_), address_(&fields_), phone_(&fields_) {}

CRegistrationData::~CRegistrationData() = default;

void CRegistrationData::SetClientNumber(const CString& number) {
  // Numbers read by LoadRecordFromRegistry pass through here too, so the regression mode replaces
  // them as well.
  fields_.SetAt("q13", CRegCommandLineInfo::IsRegressionTest() ? CString(kRegressionClientNumber) : number);
}

void CRegistrationData::SetContactPermission(int flag) {
  contactPermission_ = flag;
  // Until this runs, the map has no "q26", although contactPermission_ already starts at 1.
  fields_.SetAt("q26", Str(flag == 1 ? kPermissionGiven : kPermissionRefused));
}

void CRegistrationData::SetBookmarkChoice(int position, int flag) {
  if (position >= 0 && position < 3) bookmarkChoices_[position] = flag;
}

int CRegistrationData::GetBookmarkChoice(int position) const {
  return position >= 0 && position < 3 ? bookmarkChoices_[position] : 0;
}

// Fields "q1" = "en" and an empty "zip" give q1=en, then zip= with an encoded blank, then q14,
// joined by "&". The returned reference is to a member that the next call rewrites.
const CString& CRegistrationData::BuildQuery() {
  query_.Empty();
  CString key, value;
  for (POSITION pos = fields_.GetStartPosition(); pos;) {
    fields_.GetNextAssoc(pos, key, value);
    if (!query_.IsEmpty()) query_ += "&";
    // Only values are encoded, so a key must already be fit for a URL.
    query_ += key + "=";
    if (value.IsEmpty()) value = " ";
    UrlEncode(value);
    query_ += value;
  }
  query_ += "&q14=";
  if (CRegCommandLineInfo::IsRegressionTest()) {
    query_ += kRegressionVersion;
  } else {
    CString version = CSystemInfo::GetVersionText();
    UrlEncode(version);
    query_ += version;
  }
  return query_;
}

void CRegistrationData::SaveRecordToRegistry() {
  const char* general = reg::kGeneralSection;
  CString subKey = GetBrandProfile()->GetRegistrySubKey();
  name_.SaveToRegistry();
  address_.SaveToRegistry();
  phone_.SaveToRegistry();
  SaveSetting(general, "jobTitle", GetJobTitle());
  SaveSetting(general, "company", GetCompany());
  // LoadRecordFromRegistry does not read this back, so a load leaves the current language code
  // alone.
  SaveSetting(general, "q1", GetLanguageCode());
  SaveSetting(general, "email", GetEmail());
  SaveSetting(subKey, "q10", GetQ10());
  SaveSetting(subKey, "q11", GetQ11());
  SaveSetting(general, "q13", GetClientNumber());
}

void CRegistrationData::LoadRecordFromRegistry() {
  const char* general = reg::kGeneralSection;
  CString subKey = GetBrandProfile()->GetRegistrySubKey();
  name_.LoadFromRegistry();
  address_.LoadFromRegistry();
  phone_.LoadFromRegistry();
  SetJobTitle(LoadSetting(general, "jobTitle"));
  SetCompany(LoadSetting(general, "company"));
  SetEmail(LoadSetting(general, "email"));
  // The permission is not among the saved values; a load sets it to given, whatever was chosen
  // before.
  SetContactPermission(1);
  SetQ11(LoadSetting(subKey, "q11"));
  SetQ10(LoadSetting(subKey, "q10"));
  SetClientNumber(LoadSetting(general, "q13"));
}

CRegistrationData* GetRegistrationData() {
  auto& record = Record();
  // After a deletion this makes an empty record. Pointers to the earlier one are then invalid, so
  // fetch the record anew instead of keeping it.
  if (!record) record = std::make_unique<CRegistrationData>();
  return record.get();
}

void DeleteRegistrationData() { Record().reset(); }
