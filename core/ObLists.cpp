/*
 * Supplies the lists' runtime class data and the owning list's deletion and edits.
 */
#include "core/ObLists.h"

IMPLEMENT_DYNCREATE(TObList, CObList)
IMPLEMENT_DYNAMIC(XObList, CObList)
IMPLEMENT_DYNAMIC(XPtrList, CPtrList)

TObList::~TObList() {
  while (!IsEmpty()) delete RemoveHead();
}

// The replaced element is not deleted; the list merely stops holding it.
POSITION TObList::SetAt(int index, CObject* element) {
  POSITION pos = FindIndex(index);
  if (pos) CObList::SetAt(pos, element);
  return pos;
}

// An unlinked element becomes the caller's to delete.
CObject* TObList::Remove(CObject* element) {
  POSITION pos = Find(element);
  if (!pos) return nullptr;
  Unlink(pos);
  return element;
}
