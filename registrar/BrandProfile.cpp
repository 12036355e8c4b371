/*
 * Builds one default brand on demand and answers lookups in its tables of control ids, label ids
 * and survey questions. GetBrandProfile creates the object, the constructor of CDefaultBrand fills
 * the tables, and the getters read them through bounds checks, so an index outside a table yields
 * 0 or an empty text. ReleaseBrandProfile and the registered reset both destroy the object, so a
 * pointer taken earlier must be fetched again.
 */
#include "registrar/BrandProfile.h"

#include <memory>

#include "platform/ResetRegistry.h"

namespace {

std::unique_ptr<CBrandProfile>& Profile() {
  static std::unique_ptr<CBrandProfile> profile;
  static bool registered = false;
  // The reset callback calls this function again; it finds the flag already set and does not
  // register a second time.
  if (!registered) {
    registered = true;
    qv::RegisterReset("registrar.brand", [] { Profile().reset(); });
  }
  return profile;
}

int Entry(const std::vector<int>& ids, int index) {
  // With three ids stored, index 2 gives the last one, while 3 and -1 give 0.
  return index >= 0 && size_t(index) < ids.size() ? ids[size_t(index)] : 0;
}

// The getters return references, so the fallback must outlive the call; a temporary would not.
const CString& Empty() {
  static const CString empty;
  return empty;
}

bool InTable(int position, int set) {
  return position >= 0 && position < CBrandProfile::kPositions && set >= 0 && set < CBrandProfile::kSets;
}

}  // namespace

CBrandProfile::CBrandProfile() = default;
CBrandProfile::~CBrandProfile() = default;

int CBrandProfile::GetAnswerListId(int position) const { return Entry(m_answerListIds, position); }
int CBrandProfile::GetQuestionLabelId(int position) const { return Entry(m_questionLabelIds, position); }
int CBrandProfile::GetBookmarkBoxId(int index) const { return Entry(m_bookmarkBoxIds, index); }
int CBrandProfile::GetBookmarkNameId(int index) const { return Entry(m_bookmarkNameIds, index); }
int CBrandProfile::GetBookmarkAddressId(int index) const { return Entry(m_bookmarkAddressIds, index); }

int CBrandProfile::GetQuestionPromptId(int position, int set) const {
  return InTable(position, set) ? m_questions[position][set].promptId : 0;
}

const CString& CBrandProfile::GetQuestionKey(int position, int set) const {
  return InTable(position, set) ? m_questions[position][set].key : Empty();
}

const CString& CBrandProfile::GetQuestionFormCode(int position, int set) const {
  return InTable(position, set) ? m_questions[position][set].formCode : Empty();
}

CDefaultBrand::CDefaultBrand() {
  m_brandCode = m_brandName = m_registrySubKey = "Zorvik";
  m_questionCount = 3;
  m_answerListIds = {1028, 1029, 1030};
  m_questionLabelIds = {1112, 1080, 1081};
  m_bookmarkCount = 3;
  m_bookmarkBoxIds = {1021, 1005, 1004};
  m_bookmarkNameIds = {117, 119, 121};
  m_bookmarkAddressIds = {118, 120, 122};
  // The place in each array is the question position, the array itself the set: position 1 gives
  // prompt 1207 for set 0 and 1204 for set 1.
  const Question home[] = {{1206, "q19", "7519"}, {1207, "q20", "7520"}, {1208, "q21", "7521"}};
  const Question business[] = {{599, "q12", "7512"}, {1204, "q8", "7508"}, {1205, "q9", "7509"}};
  for (int p = 0; p < kPositions; ++p) {
    m_questions[p][0] = home[p];
    m_questions[p][1] = business[p];
  }
}

// The mode does not matter for this brand: bookmarks 0 to 2 are offered in each mode.
BOOL CDefaultBrand::IsBookmarkOffered(int bookmark, int) const { return bookmark >= 0 && bookmark < m_bookmarkCount; }

CBrandProfile* GetBrandProfile() {
  auto& profile = Profile();
  if (!profile) profile = std::make_unique<CDefaultBrand>();
  return profile.get();
}

void ReleaseBrandProfile() { Profile().reset(); }
