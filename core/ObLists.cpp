#include "core/ObLists.h"

IMPLEMENT_DYNCREATE(TObList, CObList)
IMPLEMENT_DYNAMIC(XObList, CObList)
IMPLEMENT_DYNAMIC(XPtrList, CPtrList)

TObList::~TObList() {
  while (!IsEmpty()) delete RemoveHead();
}

POSITION TObList::SetAt(int index, CObject* element) {
  POSITION pos = FindIndex(index);
  if (pos) CObList::SetAt(pos, element);
  return pos;
}

CObject* TObList::Remove(CObject* element) {
  POSITION pos = Find(element);
  if (!pos) return nullptr;
  Unlink(pos);
  return element;
}

CObject* StepThroughList(const CObList& list, POSITION& walk, const CObject* from, bool forward, bool* found) {
  POSITION pos;
  if (found) *found = true;
  if (!from) {
    pos = forward ? list.GetHeadPosition() : list.GetTailPosition();
  } else {
    pos = walk && list.GetAt(walk) == from ? walk : list.Find(const_cast<CObject*>(from));
    if (!pos) {
      if (found) *found = false;
      return nullptr;
    }
    if (forward)
      list.GetNext(pos);
    else
      list.GetPrev(pos);
  }
  walk = pos;
  return pos ? list.GetAt(pos) : nullptr;
}
