/*
 * Holds the run-time class records and answers questions about them. Each record points to its
 * base's record, and IsDerivedFrom follows those pointers; a CRuntimeClassListing links itself
 * into the list headed by ListedClasses(), which FindRuntimeClass searches by name.
 */
#include "platform/CException.h"
#include "platform/CObject.h"

#include <cstring>

const CRuntimeClass CObject::classCObject = {"CObject", int(sizeof(CObject)), nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

void CObject::Serialize(CArchive&) {}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  // The walk starts at the class itself, so a class counts as derived from itself; a null base
  // gives FALSE.
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return TRUE;
  return FALSE;
}

namespace {

CRuntimeClassListing*& ListedClasses() {
  static CRuntimeClassListing* first = nullptr;
  return first;
}

}  // namespace

CRuntimeClassListing::CRuntimeClassListing(const CRuntimeClass* record) : m_record(record) {
  // New listings go to the front, so of two records with the same name FindRuntimeClass returns
  // the one listed last.
  m_next = ListedClasses();
  ListedClasses() = this;
}

CRuntimeClassListing::~CRuntimeClassListing() {
  for (CRuntimeClassListing** link = &ListedClasses(); *link; link = &(*link)->m_next)
    if (*link == this) {
      *link = m_next;
      return;
    }
}

const CRuntimeClass* FindRuntimeClass(const char* className) {
  if (!className) return nullptr;
  for (const CRuntimeClassListing* listed = ListedClasses(); listed; listed = listed->m_next)
    if (std::strcmp(listed->m_record->m_lpszClassName, className) == 0) return listed->m_record;
  return nullptr;
}

IMPLEMENT_DYNAMIC(CException, CObject)

BOOL CException::GetErrorMessage(char* buffer, UINT maxLength, UINT* helpContext) const {
  // The outputs are set even though the answer is FALSE, so a caller's buffer holds an empty
  // string and not stale text.
  if (helpContext) *helpContext = 0;
  if (buffer && maxLength > 0) buffer[0] = '\0';
  return FALSE;
}

#include "platform/CList.h"

IMPLEMENT_DYNAMIC(CObList, CObject)

namespace qv {
std::atomic<uint64_t> g_listSearchSteps{0};
}  // namespace qv

IMPLEMENT_DYNAMIC(CPtrList, CObject)
