// The DOM bridge: the host entries through which add-ins (and, later, the
// page's scripts) reach the shown document as a W3C DOM Level 1 tree, with
// the document operations beside them.
//
// Every entry runs in one frame: the instance is looked up among the live
// instance records (anything else answers 0); the handles are looked up in
// the handle registry (a handle not handed out, gone, or of another kind
// answers -4 and is not touched); a typed entry requires the node types it
// serves (-4); with the ownership check on, the handle must belong to the
// caller's document and the child edits are checked beforehand (-4, -8,
// -3); then the operation is called through the interface table. A
// DOMException becomes its code, anything else thrown -100, and every
// handle the entry answers is registered before it is returned.
//
// The frame is split so that a caller holding ids instead of addresses
// can reuse it: the core of each entry takes a resolved caller
// (TBridgeCaller) and the arguments as values, and checks and calls as
// above.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/AddInInterface.h"

class CQuorvexPlugInDocument;
class TAddInInstanceRecord;

// The caller of an entry and its document.
struct TBridgeCaller {
  CQuorvexPlugInDocument* document = nullptr;
  // The DOM document of the plug-in document; null while it has none.
  QVDomNode* domDocument = nullptr;
  // False only for an add-in that turned its ownership check off.
  bool checkOwnership = true;
  // The add-in's instance record; null for callers without one.
  TAddInInstanceRecord* record = nullptr;
};

// The caller behind an add-in's instance: false for a null, made-up, ended
// or unbound instance, and for one whose plug-in document is gone.
bool CallerOfInstance(const QAInstance* instance, TBridgeCaller* caller);
// The caller for a plug-in document (no instance record, ownership checked);
// false for a null document.
bool CallerOfDocument(CQuorvexPlugInDocument* document, TBridgeCaller* caller);

// What an argument or a result of an entry is, as one letter.
enum class TBridgeType : char {
  kNode = 'n',
  kNodeList = 'l',
  kNamedNodeMap = 'm',
  kImplementation = 'p',
  kString = 's',
  kInt = 'i',
};

// The handle kind of a handle letter; kNone for strings and numbers.
enum class THandleKind : uint8_t;
THandleKind HandleKindOfType(TBridgeType type);

// One entry of the host table.
struct TBridgeEntry {
  const char* name;
  // The entry's position in QAHostFuncs, in bytes.
  size_t offset;
  // One TBridgeType letter per argument after the instance.
  const char* arguments;
  // The result: kInt for entries that answer a number (or 0), kString, or
  // the kind of handle.
  TBridgeType result;
  // The add-in form with its arguments as values (addresses, numbers).
  intptr_t (*invoke)(QAInstance* instance, const intptr_t* arguments);
  // The core, for a caller that resolved its caller and its handles.
  intptr_t (*core)(const TBridgeCaller& caller, const intptr_t* arguments);
};

// The 84 DOM and document entries, in the order of the host table.
const std::vector<TBridgeEntry>& BridgeEntries();
// The entry of that name; null when there is none.
const TBridgeEntry* FindBridgeEntry(const char* name);

// The host table handed to add-ins; filled once.
QAHostFuncs* HostFunctions();

// Runs before every operation the bridge calls (tests make it throw);
// nothing when empty.
void SetBridgeOperationHook(std::function<void()> hook);
