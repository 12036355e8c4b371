/*
 * Makes the C functions that an add-in reaches through the host table, all from two entry lists,
 * and the rows that describe the same functions by name. A call finds its caller from the
 * instance, has its handles checked, runs the hook and then the operation; what the operation
 * answers goes back as one integer, and so does an error. Handles are checked against the registry
 * of live handles before anything is read through them, and a handle that is answered must be
 * registered first, or the add-in could not pass it back. The rows run the same code from an array
 * of integer values, either for an instance or for a caller that is already known.
 */
#include "plugin/hosts/DomBridge.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/AddInInstances.h"
#include "core/DOMException.h"
#include "core/HandleRegistry.h"
#include "core/XDocument.h"
#include "core/XObject.h"
#include "format/TFmtNode.h"
#include "platform/CException.h"
#include "plugin/hosts/AddInHost.h"
#include "plugin/hosts/DocumentExport.h"
#include "plugin/document/DocumentTree.h"
#include "plugin/document/PlugInDocument.h"

namespace {

// The hook is a local static, made at its first use, so it can be set or run at any point of
// program start.
std::function<void()>& OperationHook() {
  static std::function<void()> hook;
  return hook;
}

// Core of both entry kinds runs this just before the operation, inside the guard, so something
// thrown by the hook becomes an error code too. An empty hook is skipped, because calling an empty
// std::function throws.
void RunOperationHook() {
  if (OperationHook()) OperationHook()();
}

// ----- Values across the boundary -----

template <class T>
constexpr THandleKind KindOf() {
  // The match is on the exact type. Strings and numbers fall through to kNone, which is how
  // CheckHandleArgument and Answer know at compile time that there is no handle to look up or
  // register.
  if constexpr (std::is_same_v<T, QVDomNode*>) return THandleKind::kNode;
  if constexpr (std::is_same_v<T, QVDomNodeList*>) return THandleKind::kNodeList;
  if constexpr (std::is_same_v<T, QVDomNamedNodeMap*>) return THandleKind::kNamedNodeMap;
  if constexpr (std::is_same_v<T, QVDomImplementation*>) return THandleKind::kImplementation;
  return THandleKind::kNone;
}

// The letter tells a user of the rows how to fill one value. A type not listed here is described
// as an integer, so a new handle type needs a line here, in KindOf and in HandleKindOfType.
template <class T>
constexpr char LetterOf() {
  if constexpr (std::is_same_v<T, QVDomNode*>) return char(TBridgeType::kNode);
  if constexpr (std::is_same_v<T, QVDomNodeList*>) return char(TBridgeType::kNodeList);
  if constexpr (std::is_same_v<T, QVDomNamedNodeMap*>) return char(TBridgeType::kNamedNodeMap);
  if constexpr (std::is_same_v<T, QVDomImplementation*>) return char(TBridgeType::kImplementation);
  if constexpr (std::is_same_v<T, const char*>) return char(TBridgeType::kString);
  return char(TBridgeType::kInt);
}

// Undoes the packing of an argument into an intptr_t. A pointer is only reinterpreted here, not
// checked; that is left to the checks in Core. A number is converted to the parameter's own width,
// so -1 stays -1 as an int32_t.
template <class T>
T FromValue(intptr_t value) {
  if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<T>(value);
  else
    return T(value);
}

// The arguments' letters, kept for the life of the program.
template <class... A>
const char* Letters() {
  // There is one array per list of types, so entries with the same parameters share it. A node and
  // a string give two letters and the closing zero, three characters in all.
  static const char letters[] = {LetterOf<A>()..., '\0'};
  return letters;
}

// A handle argument: null passes (the operation decides what null means),
// anything else must be a live handle of its kind and, for a node, of one
// of the types given (bits 1 << type; 0 for any).
template <class T>
void CheckHandleArgument(T value, unsigned types) {
  // For strings and numbers the whole body drops out, so Core can apply this to every argument
  // without sorting them first.
  if constexpr (KindOf<T>() != THandleKind::kNone) {
    if (!value) return;
    // This must come before the type test below, which reads through the handle: the address of a
    // deleted node would be followed there.
    if (!IsHandleOfKind(value, KindOf<T>())) ThrowDOMException(DOM_WRONG_DOCUMENT_ERR);
    // The mask of 31 keeps the shift inside 32 bits whatever number the node reports. A type of 2,
    // for example, tests the bit 1 << 2 = 4.
    if constexpr (std::is_same_v<T, QVDomNode*>)
      if (types && !(types & (1u << (value->table->getNodeType(value) & 31)))) ThrowDOMException(DOM_WRONG_DOCUMENT_ERR);
  }
}

// A result: a handle is registered before it is answered.
template <class R>
intptr_t Answer(R result) {
  // A null handle is a normal answer and becomes 0 without being registered. When registering
  // fails the handle is not given out at all: the exception ends in Guarded as the internal error.
  if constexpr (KindOf<R>() != THandleKind::kNone) {
    if (result && !RegisterHandle(result, KindOf<R>())) throw std::bad_alloc();
    return reinterpret_cast<intptr_t>(result);
  } else if constexpr (std::is_pointer_v<R>) {
    // Strings go out as a bare address; nothing is registered or copied for them here.
    return reinterpret_cast<intptr_t>(result);
  } else {
    return intptr_t(result);
  }
}

// ----- The frame -----

// Runs the body; a DOMException answers its code, anything else -100.
// Nothing thrown leaves.
template <class F>
intptr_t Guarded(F&& body) noexcept {
  // Handlers are tried in order, so the one for DOM errors has to stay ahead of the broader ones,
  // or its code would be lost. The function is noexcept: an exception that got past it would end
  // the program instead of unwinding through the add-in's frames.
  try {
    return body();
  } catch (DOMException* e) {
    // The code is taken out first because the exception may not be read after Delete.
    const int code = e->GetCode();
    e->Delete();
    return code;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  // Reached from the last two handlers only, for instance after the bad_alloc that Answer throws.
  return QA_INTERNAL_ERROR;
}

// Finds the caller inside the guard, so that a failure during the lookup is caught as well. An
// instance without a live record or document gets 0 and the body does not run; for an entry that
// answers a handle this looks the same as a null result.
template <class F>
intptr_t RunForInstance(QAInstance* instance, F&& body) noexcept {
  return Guarded([&]() -> intptr_t {
    TBridgeCaller caller;
    if (!CallerOfInstance(instance, &caller)) return 0;
    return body(caller);
  });
}

// ----- The checks of the DOM entries -----

// What the first handle must be besides live and of its kind.
enum class TCheck {
  kNode,       // with the ownership check: a node of the caller's document
  kAttribute,  // the same, an attribute
  kNodeList,   // a list of the caller's document (or the shared empty list)
  kMap,        // a map of the caller's document
  kDocument,   // with the ownership check: the caller's document itself
  kNone,       // nothing more (implementation entries)
};

// The child edits' checks before the call, with the ownership check on.
enum class TEdit { kNone, kInsert, kReplace, kRemove, kAppend };

// Node types an entry serves, as bits 1 << type; 0 for any.
constexpr unsigned Types(std::initializer_list<int> types) {
  // Types({3, 4}) gives (1 << 3) | (1 << 4) = 8 + 16 = 24, and a node passes when the bit of its
  // own type is in the mask. The shift needs types from 0 to 31.
  unsigned mask = 0;
  for (int t : types) mask |= 1u << t;
  return mask;
}
// Zero is no real mask: the checks test it first and then skip the type comparison altogether.
constexpr unsigned kAnyNode = 0;
constexpr unsigned kElement = Types({QV_DOM_ELEMENT_NODE});
constexpr unsigned kAttr = Types({QV_DOM_ATTRIBUTE_NODE});
constexpr unsigned kCharacterData = Types({QV_DOM_TEXT_NODE, QV_DOM_CDATA_SECTION_NODE, QV_DOM_COMMENT_NODE});
// Narrower than kCharacterData by the comment type: a comment has character data to edit, but the
// entry that splits a text does not take it.
constexpr unsigned kText = Types({QV_DOM_TEXT_NODE, QV_DOM_CDATA_SECTION_NODE});
constexpr unsigned kDocument = Types({QV_DOM_DOCUMENT_NODE});
constexpr unsigned kDocumentType = Types({QV_DOM_DOCUMENT_TYPE_NODE});
constexpr unsigned kEntity = Types({QV_DOM_ENTITY_NODE});
constexpr unsigned kNotation = Types({QV_DOM_NOTATION_NODE});
constexpr unsigned kProcessingInstruction = Types({QV_DOM_PROCESSING_INSTRUCTION_NODE});

// Every failed check of a handle ends in the same code, whether the handle is dead, of the wrong
// node type or of another document. The callers read through the handle straight after the test,
// so this has to throw and must not return.
void Refuse() { ThrowDOMException(DOM_WRONG_DOCUMENT_ERR); }

// Checks the handle an entry is called on, in an order that matters: live and of its kind, then
// the node type, then the owner. The first two hold whatever the ownership check says.
template <class Self>
void CheckFirst(const TBridgeCaller& caller, Self* self, TCheck check, unsigned types) {
  if (!IsHandleOfKind(self, KindOf<Self*>())) Refuse();
  if constexpr (std::is_same_v<Self, QVDomNode>) {
    // Core later treats the node's table as the table of the entry's interface. Without this test
    // a text node passed to an element entry would be read through a table of another layout.
    if (types && !(types & (1u << (self->table->getNodeType(self) & 31)))) Refuse();
  }
  // An instance that switched its ownership check off may work on nodes of other documents, but
  // still only with live handles of a fitting type.
  if (!caller.checkOwnership) return;
  // Starts as true so that implementation handles, for which no branch below applies, pass.
  bool mine = true;
  if constexpr (std::is_same_v<Self, QVDomNode>) {
    if (check == TCheck::kNode) mine = IsNodeOfDocument(caller.domDocument, self);
    if (check == TCheck::kAttribute) mine = IsAttributeOfDocument(caller.domDocument, self);
    // Compares addresses, so only the document itself will do and not a node in it. A caller
    // without a DOM document has null here, which no live handle equals.
    if (check == TCheck::kDocument) mine = self == caller.domDocument;
  } else if constexpr (std::is_same_v<Self, QVDomNodeList>) {
    // For lists and maps the handle's C++ type alone picks the test; the check value of the entry
    // is not looked at.
    mine = IsNodeListOfDocument(caller.domDocument, self);
  } else if constexpr (std::is_same_v<Self, QVDomNamedNodeMap>) {
    mine = IsNamedNodeMapOfDocument(caller.domDocument, self);
  }
  if (!mine) Refuse();
}

// The child edits' checks, in order: the new child of the caller's
// document (-4); the reference child below the node (-8); the new child
// not the node or above it (-3).
void CheckChildEdit(const TBridgeCaller& caller, TEdit edit, QVDomNode* node, QVDomNode* first, QVDomNode* second) {
  // Runs after each argument has passed its handle check, since the tests below walk the tree from
  // these nodes. With the ownership check off, none of them is made and the operation gets the
  // edit as it is.
  if (!caller.checkOwnership || edit == TEdit::kNone) return;
  if (edit == TEdit::kRemove) {
    // For a removal the first argument is the child to take out. Nothing new enters the tree, so
    // the checks of a new child are left out.
    if (!IsAncestorOrSelf(node, first)) ThrowDOMException(DOM_NOT_FOUND_ERR);
    return;
  }
  QVDomNode* newChild = first;
  if (!IsNodeOfDocument(caller.domDocument, newChild)) Refuse();
  // A null reference child is allowed for an insertion, where the DOM takes it to mean the end of
  // the list. A replacement has no such case, so the next line makes no exception for null.
  if (edit == TEdit::kInsert && second && !IsAncestorOrSelf(node, second)) ThrowDOMException(DOM_NOT_FOUND_ERR);
  if (edit == TEdit::kReplace && !IsAncestorOrSelf(node, second)) ThrowDOMException(DOM_NOT_FOUND_ERR);
  // Keeps the tree free of loops. If A holds B and B holds C, appending A to C would put A below
  // itself, and the answer is -3 instead.
  if (!IsNotAncestorOrSelf(newChild, node)) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
}

// Picks the argument at place i when it is a node and gives null when it is of another type or
// there are fewer arguments. This lets Core ask for a first and a second node of every edit:
// appendChild has only one, so its second is null.
template <size_t i, class... A>
QVDomNode* NodeArgument(A... args) {
  if constexpr (i < sizeof...(A)) {
    auto value = std::get<i>(std::tuple<A...>(args...));
    if constexpr (std::is_same_v<decltype(value), QVDomNode*>) return value;
  }
  return nullptr;
}

// Whether the node is the first handle or one of the node arguments.
template <class Self, class... A>
bool IsGivenNode(QVDomNode* node, Self* self, A... args) {
  // An argument that is no node counts as null in the comparison below, so a null node could match
  // a string or a number. CheckedAnswer rules out a null result before it asks.
  bool given = false;
  if constexpr (std::is_same_v<Self, QVDomNode>) given = node == self;
  ((given = given || NodeArgument<0>(args) == node), ...);
  return given;
}

// An operation answers one of the nodes it was given (the child of an
// edit). Every node given was a live handle before the call, and a node's
// handle goes only with the node: one that is no longer registered was
// deleted by the operation (layout deletes the text runs it empties), and
// its address is answered to no one and registered no more.
template <class R, class Self, class... A>
R CheckedAnswer(R result, Self* self, A... args) {
  if constexpr (std::is_same_v<R, QVDomNode*>) {
    // Being unregistered is not enough to refuse: a node the operation has just made may be
    // unregistered too, and Answer registers it next. Only a node that was given, and so was live
    // before the call, is known to be deleted. The test has to come before Answer, which would
    // otherwise register the dead address again.
    if (result && !IsHandleOfKind(result, THandleKind::kNode) && IsGivenNode(result, self, args...)) Refuse();
  }
  return result;
}

// ----- Entries made from the table -----

// A DOM entry: the operation is a member of an interface table.
// The node arguments after the first take any node type, except the
// attribute of setAttributeNode and removeAttributeNode, whose operations
// read it through the attribute entries, and the node of setNamedItem: the
// only maps that take new items are attribute maps, which keep the node
// but own only attributes (any other node would stay listed after its
// owner freed it).
template <auto Member, TCheck check, unsigned types, TEdit edit, unsigned argumentTypes>
struct TDomEntry;

// The table, the result, the handle type and the arguments are all deduced from the member
// pointer, so an entry's signature follows from the interface table and is not written twice.
// Results that are pointers keep the full intptr_t; numbers and void use int32_t.
template <class Table, class R, class Self, class... A, R (*Table::*Member)(Self*, A...), TCheck check,
          unsigned types, TEdit edit, unsigned argumentTypes>
struct TDomEntry<Member, check, types, edit, argumentTypes> {
  using Out = std::conditional_t<std::is_pointer_v<R>, intptr_t, int32_t>;

  // The one path to the operation, shared by the host table and the rows. It throws on a failed
  // check, so it may only be run inside Guarded.
  static intptr_t Core(const TBridgeCaller& caller, Self* self, A... args) {
    CheckFirst(caller, self, check, types);
    (CheckHandleArgument(args, argumentTypes), ...);
    // Present only in the entries that edit children. It follows the handle checks because it
    // reads the tree through these arguments.
    if constexpr (edit != TEdit::kNone)
      CheckChildEdit(caller, edit, self, NodeArgument<0>(args...), NodeArgument<1>(args...));
    RunOperationHook();
    // The cast holds only because CheckFirst has matched the node's type to the entry; an entry
    // that takes any node has to use the table common to all nodes.
    const Table* table = reinterpret_cast<const Table*>(self->table);
    if constexpr (std::is_void_v<R>) {
      (table->*Member)(self, args...);
      // An operation without a result answers 0, which tells success apart from the negative error
      // codes.
      return 0;
    } else {
      return Answer(CheckedAnswer((table->*Member)(self, args...), self, args...));
    }
  }

  // The function whose address goes into the host table. An error code travels in the same value
  // as the result: an entry that answers a node gives -4 where the address would be, so an add-in
  // has to tell the two apart.
  static Out Function(QAInstance* instance, Self* self, A... args) {
    return Out(RunForInstance(instance, [&](const TBridgeCaller& caller) { return Core(caller, self, args...); }));
  }

  template <size_t... i>
  static intptr_t CoreOf(const TBridgeCaller& caller, const intptr_t* values, std::index_sequence<i...>) {
    // The first value is the handle and the arguments follow: for setAttribute, values[0] is the
    // element, values[1] the name and values[2] the value. This path does not pass through
    // RunForInstance, so it needs a guard of its own.
    return Guarded([&] { return Core(caller, FromValue<Self*>(values[0]), FromValue<A>(values[1 + i])...); });
  }
  template <size_t... i>
  static intptr_t InvokeOf(QAInstance* instance, const intptr_t* values, std::index_sequence<i...>) {
    // Goes through Function and not through Core, so a call made from a row takes the same way,
    // with the same narrowing of the result, as one an add-in makes through the table.
    return Function(instance, FromValue<Self*>(values[0]), FromValue<A>(values[1 + i])...);
  }
  // For a caller found without an instance, such as one from CallerOfDocument. The array must hold
  // one value for each letter of Arguments; its length is not checked.
  static intptr_t CoreValues(const TBridgeCaller& caller, const intptr_t* values) {
    return CoreOf(caller, values, std::index_sequence_for<A...>());
  }
  static intptr_t Invoke(QAInstance* instance, const intptr_t* values) {
    return InvokeOf(instance, values, std::index_sequence_for<A...>());
  }
  // The handle's own type is listed first, so that letter n describes values[n].
  static const char* Arguments() { return Letters<Self*, A...>(); }
  static constexpr TBridgeType kResult =
      std::is_pointer_v<R> ? TBridgeType(LetterOf<R>()) : TBridgeType::kInt;
};

// A document entry: the operation is one of bridge:: (DocumentExport.h).
template <auto Function, class Out, TBridgeType result>
struct TDocumentEntry;

// The operations all return intptr_t, whatever it stands for, so the C result type and the kind of
// answer cannot be deduced and are given in the entry list.
template <class... A, intptr_t (*Operation)(const TBridgeCaller&, A...), class O, TBridgeType result>
struct TDocumentEntry<Operation, O, result> {
  using Out = O;

  // Makes only the check that the document entries share. The operations check their node
  // arguments themselves, and throw from there into the same guard.
  static intptr_t Core(const TBridgeCaller& caller, A... args) {
    // The document an entry names first is, with the ownership check on,
    // the caller's own or none.
    if constexpr (sizeof...(A) > 0) {
      auto first = std::get<0>(std::tuple<A...>(args...));
      // The handle is only compared, not read, so a dead address does no harm here. Null passes
      // and is left to the operation, and with the check off a foreign document also gets through;
      // the operations that use it demand a live document handle.
      if constexpr (std::is_same_v<decltype(first), QVDomNode*>)
        if (caller.checkOwnership && first && first != caller.domDocument) Refuse();
    }
    // Here the hook runs before the operation's own handle checks, whereas in a DOM entry all the
    // checks are already done.
    RunOperationHook();
    // The result is passed on unchanged: an operation that answers a node has registered the
    // handle itself.
    return Operation(caller, args...);
  }
  static Out Function(QAInstance* instance, A... args) {
    return Out(RunForInstance(instance, [&](const TBridgeCaller& caller) { return Core(caller, args...); }));
  }
  template <size_t... i>
  static intptr_t CoreOf(const TBridgeCaller& caller, const intptr_t* values, std::index_sequence<i...>) {
    // There is no leading handle as in a DOM entry, so argument i is simply values[i].
    return Guarded([&] { return Core(caller, FromValue<A>(values[i])...); });
  }
  template <size_t... i>
  static intptr_t InvokeOf(QAInstance* instance, const intptr_t* values, std::index_sequence<i...>) {
    return Function(instance, FromValue<A>(values[i])...);
  }
  static intptr_t CoreValues(const TBridgeCaller& caller, const intptr_t* values) {
    return CoreOf(caller, values, std::index_sequence_for<A...>());
  }
  static intptr_t Invoke(QAInstance* instance, const intptr_t* values) {
    return InvokeOf(instance, values, std::index_sequence_for<A...>());
  }
  static const char* Arguments() { return Letters<A...>(); }
  static constexpr TBridgeType kResult = result;
};

// The evaluation-link entries belong to the link's instance record; an
// instance without a link answers that it is none.

}  // namespace

// The table: every DOM and document entry once, with its check, the node
// types it serves, its child-edit checks and the operation it calls.
#define QV_BRIDGE_DOM_ENTRIES(X)                                                                           \
  X(DOMAttribute_getName, kAttribute, kAttr, kNone, QVDomAttrTable, getName)                               \
  X(DOMAttribute_getSpecified, kAttribute, kAttr, kNone, QVDomAttrTable, getSpecified)                     \
  X(DOMAttribute_getValue, kAttribute, kAttr, kNone, QVDomAttrTable, getValue)                             \
  X(DOMAttribute_setValue, kAttribute, kAttr, kNone, QVDomAttrTable, setValue)                             \
  X(DOMCharacterData_getData, kNode, kCharacterData, kNone, QVDomCharacterDataTable, getData)              \
  X(DOMCharacterData_setData, kNode, kCharacterData, kNone, QVDomNodeTable, setNodeValue)                  \
  X(DOMCharacterData_getLength, kNode, kCharacterData, kNone, QVDomCharacterDataTable, getLength)          \
  X(DOMCharacterData_substringData, kNode, kCharacterData, kNone, QVDomCharacterDataTable, substringData)  \
  X(DOMCharacterData_appendData, kNode, kCharacterData, kNone, QVDomCharacterDataTable, appendData)        \
  X(DOMCharacterData_insertData, kNode, kCharacterData, kNone, QVDomCharacterDataTable, insertData)        \
  X(DOMCharacterData_deleteData, kNode, kCharacterData, kNone, QVDomCharacterDataTable, deleteData)        \
  X(DOMCharacterData_replaceData, kNode, kCharacterData, kNone, QVDomCharacterDataTable, replaceData)      \
  X(DOMDocument_getDoctype, kDocument, kDocument, kNone, QVDomDocumentTable, getDoctype)                       \
  X(DOMDocument_getImplementation, kDocument, kDocument, kNone, QVDomDocumentTable, getImplementation)         \
  X(DOMDocument_getDocumentElement, kDocument, kDocument, kNone, QVDomDocumentTable, getDocumentElement)       \
  X(DOMDocument_createElement, kDocument, kDocument, kNone, QVDomDocumentTable, createElement)                 \
  X(DOMDocument_createDocumentFragment, kDocument, kDocument, kNone, QVDomDocumentTable, createDocumentFragment) \
  X(DOMDocument_createTextNode, kDocument, kDocument, kNone, QVDomDocumentTable, createTextNode)               \
  X(DOMDocument_createComment, kDocument, kDocument, kNone, QVDomDocumentTable, createComment)                 \
  X(DOMDocument_createCDATASection, kDocument, kDocument, kNone, QVDomDocumentTable, createCDATASection)       \
  X(DOMDocument_createProcessingInstruction, kDocument, kDocument, kNone, QVDomDocumentTable,                  \
    createProcessingInstruction)                                                                           \
  X(DOMDocument_createAttribute, kDocument, kDocument, kNone, QVDomDocumentTable, createAttribute)             \
  X(DOMDocument_createEntityReference, kDocument, kDocument, kNone, QVDomDocumentTable, createEntityReference) \
  X(DOMDocument_getElementsByTagName, kDocument, kDocument, kNone, QVDomDocumentTable, getElementsByTagName)   \
  X(DOMDocumentType_getName, kNode, kDocumentType, kNone, QVDomDocumentTypeTable, getName)                 \
  X(DOMDocumentType_getEntities, kNode, kDocumentType, kNone, QVDomDocumentTypeTable, getEntities)         \
  X(DOMDocumentType_getNotations, kNode, kDocumentType, kNone, QVDomDocumentTypeTable, getNotations)       \
  X(DOMDOMImplementation_hasFeature, kNone, kAnyNode, kNone, QVDomImplementationTable, hasFeature)         \
  X(DOMElement_getTagName, kNode, kElement, kNone, QVDomElementTable, getTagName)                          \
  X(DOMElement_getAttribute, kNode, kElement, kNone, QVDomElementTable, getAttribute)                      \
  X(DOMElement_setAttribute, kNode, kElement, kNone, QVDomElementTable, setAttribute)                      \
  X(DOMElement_removeAttribute, kNode, kElement, kNone, QVDomElementTable, removeAttribute)                 \
  X(DOMElement_getAttributeNode, kNode, kElement, kNone, QVDomElementTable, getAttributeNode)              \
  X(DOMElement_setAttributeNode, kNode, kElement, kNone, QVDomElementTable, setAttributeNode)              \
  X(DOMElement_removeAttributeNode, kNode, kElement, kNone, QVDomElementTable, removeAttributeNode)        \
  X(DOMElement_getElementsByTagName, kNode, kElement, kNone, QVDomElementTable, getElementsByTagName)      \
  X(DOMElement_normalize, kNode, kElement, kNone, QVDomElementTable, normalize)                            \
  X(DOMEntity_getPublicId, kNode, kEntity, kNone, QVDomEntityTable, getPublicId)                           \
  X(DOMEntity_getSystemId, kNode, kEntity, kNone, QVDomEntityTable, getSystemId)                           \
  X(DOMEntity_getNotationName, kNode, kEntity, kNone, QVDomEntityTable, getNotationName)                   \
  X(DOMNamedNodeMap_getNamedItem, kMap, kAnyNode, kNone, QVDomNamedNodeMapTable, getNamedItem)             \
  X(DOMNamedNodeMap_setNamedItem, kMap, kAnyNode, kNone, QVDomNamedNodeMapTable, setNamedItem)             \
  X(DOMNamedNodeMap_removeNamedItem, kMap, kAnyNode, kNone, QVDomNamedNodeMapTable, removeNamedItem)       \
  X(DOMNamedNodeMap_getLength, kMap, kAnyNode, kNone, QVDomNamedNodeMapTable, getLength)                   \
  X(DOMNamedNodeMap_item, kMap, kAnyNode, kNone, QVDomNamedNodeMapTable, item)                             \
  X(DOMNode_getNodeName, kNode, kAnyNode, kNone, QVDomNodeTable, getNodeName)                              \
  X(DOMNode_getNodeValue, kNode, kAnyNode, kNone, QVDomNodeTable, getNodeValue)                            \
  X(DOMNode_setNodeValue, kNode, kAnyNode, kNone, QVDomNodeTable, setNodeValue)                            \
  X(DOMNode_getNodeType, kNode, kAnyNode, kNone, QVDomNodeTable, getNodeType)                              \
  X(DOMNode_getParentNode, kNode, kAnyNode, kNone, QVDomNodeTable, getParentNode)                          \
  X(DOMNode_getChildNodes, kNode, kAnyNode, kNone, QVDomNodeTable, getChildNodes)                          \
  X(DOMNode_getFirstChild, kNode, kAnyNode, kNone, QVDomNodeTable, getFirstChild)                          \
  X(DOMNode_getLastChild, kNode, kAnyNode, kNone, QVDomNodeTable, getLastChild)                            \
  X(DOMNode_getPreviousSibling, kNode, kAnyNode, kNone, QVDomNodeTable, getPreviousSibling)                \
  X(DOMNode_getNextSibling, kNode, kAnyNode, kNone, QVDomNodeTable, getNextSibling)                        \
  X(DOMNode_getAttributes, kNode, kAnyNode, kNone, QVDomNodeTable, getAttributes)                          \
  X(DOMNode_getOwnerDocument, kNode, kAnyNode, kNone, QVDomNodeTable, getOwnerDocument)                    \
  X(DOMNode_insertBefore, kNode, kAnyNode, kInsert, QVDomNodeTable, insertBefore)                          \
  X(DOMNode_replaceChild, kNode, kAnyNode, kReplace, QVDomNodeTable, replaceChild)                         \
  X(DOMNode_removeChild, kNode, kAnyNode, kRemove, QVDomNodeTable, removeChild)                            \
  X(DOMNode_appendChild, kNode, kAnyNode, kAppend, QVDomNodeTable, appendChild)                            \
  X(DOMNode_hasChildNodes, kNode, kAnyNode, kNone, QVDomNodeTable, hasChildNodes)                          \
  X(DOMNode_cloneNode, kNode, kAnyNode, kNone, QVDomNodeTable, cloneNode)                                  \
  X(DOMNodeList_getLength, kNodeList, kAnyNode, kNone, QVDomNodeListTable, getLength)                      \
  X(DOMNodeList_item, kNodeList, kAnyNode, kNone, QVDomNodeListTable, item)                                \
  X(DOMNotation_getPublicId, kNode, kNotation, kNone, QVDomNotationTable, getPublicId)                     \
  X(DOMNotation_getSystemId, kNode, kNotation, kNone, QVDomNotationTable, getSystemId)                     \
  X(DOMProcessingInstruction_getTarget, kNode, kProcessingInstruction, kNone, QVDomProcessingInstructionTable, \
    getTarget)                                                                                             \
  X(DOMProcessingInstruction_getData, kNode, kProcessingInstruction, kNone, QVDomProcessingInstructionTable, \
    getData)                                                                                               \
  X(DOMProcessingInstruction_setData, kNode, kProcessingInstruction, kNone, QVDomProcessingInstructionTable, \
    setData)                                                                                               \
  X(DOMText_splitText, kNode, kText, kNone, QVDomTextTable, splitText)

// The document entries: the operation, the entry's C result type and what
// it answers.
#define QV_BRIDGE_DOCUMENT_ENTRIES(Y)                                       \
  Y(DOMDOMImplementation_getDocumentNode, GetDocumentNode, intptr_t, kNode) \
  Y(QVDocument_getTexString, GetTexString, intptr_t, kString)               \
  Y(QVDocument_getMmlString, GetMmlString, intptr_t, kString)               \
  Y(QVDocument_getXmlString, GetMmlString, intptr_t, kString)               \
  Y(QVDocument_createFromTexString, CreateFromTexString, intptr_t, kNode)   \
  Y(QVDocument_createFromMmlString, CreateFromMmlString, intptr_t, kNode)   \
  Y(QVDocument_createFromXmlString, CreateFromMmlString, intptr_t, kNode)   \
  Y(QVDocument_scrollToNode, ScrollToNode, int32_t, kInt)                   \
  Y(QVDocument_invalidate, Invalidate, int32_t, kInt)                       \
  Y(QVDocument_recomposeAndRedraw, RecomposeAndRedraw, int32_t, kInt)       \
  Y(QVDocument_recomposeAndRedrawNode, RecomposeAndRedrawNode, int32_t, kInt) \
  Y(QVDocument_getOwnershipCheck, GetOwnershipCheck, int32_t, kInt)         \
  Y(QVDocument_setOwnershipCheck, SetOwnershipCheck, int32_t, kInt)

namespace {

// Finds the entries whose node argument must be an attribute. The type of the member is compared
// first, because two member pointers of different types cannot be compared with each other.
template <auto Member>
constexpr unsigned ArgumentTypesOf() {
  using AttributeEdit = decltype(&QVDomElementTable::setAttributeNode);
  using MapEdit = decltype(&QVDomNamedNodeMapTable::setNamedItem);
  // Both attribute edits have this same type, so one branch serves them. Another member that
  // shares the type takes any node.
  if constexpr (std::is_same_v<decltype(Member), AttributeEdit>)
    return Member == &QVDomElementTable::setAttributeNode || Member == &QVDomElementTable::removeAttributeNode
               ? kAttr
               : kAnyNode;
  if constexpr (std::is_same_v<decltype(Member), MapEdit>)
    return Member == &QVDomNamedNodeMapTable::setNamedItem ? kAttr : kAnyNode;
  return kAnyNode;
}

// Gives each entry a type called after it, which the row and the slot macros then use. In the list
// kDocument can stand twice in one line: the first is put into TCheck, the second is the mask of
// node types.
#define QV_DOM_ENTRY_TYPE(name, check, types, edit, Table, member) \
  using name##_Entry = TDomEntry<&Table::member, TCheck::check, types, TEdit::edit, ArgumentTypesOf<&Table::member>()>;
#define QV_DOCUMENT_ENTRY_TYPE(name, operation, Out, result) \
  using name##_Entry = TDocumentEntry<&bridge::operation, Out, TBridgeType::result>;
// Has to come before BridgeEntries and HostFunctions, which name these types when they expand the
// lists again.
QV_BRIDGE_DOM_ENTRIES(QV_DOM_ENTRY_TYPE)
QV_BRIDGE_DOCUMENT_ENTRIES(QV_DOCUMENT_ENTRY_TYPE)

#define QV_ENTRY_ROW(name, ...) \
  {#name, offsetof(QAHostFuncs, name), name##_Entry::Arguments(), name##_Entry::kResult, &name##_Entry::Invoke, \
   &name##_Entry::CoreValues},
#define QV_ENTRY_SLOT(name, ...) funcs->name = &name##_Entry::Function;

}  // namespace

// Fills the caller for an add-in's instance and leaves it untouched when it answers false. The
// record's document is looked up among the live ones, so an instance that outlasts its document
// finds no caller.
bool CallerOfInstance(const QAInstance* instance, TBridgeCaller* caller) {
  TAddInInstanceRecord* record = TAddInInstanceRecord::FromInstance(instance);
  if (!record) return false;
  if (!CallerOfDocument(FindLiveDocumentOf(record->GetDocument()), caller)) return false;
  // These two are set last because CallerOfDocument resets them, to no record and the check on.
  caller->record = record;
  caller->checkOwnership = record->GetOwnershipCheck() != 0;
  return true;
}

// The run-time counterpart of KindOf, for code that has only the letter of a row. Strings and
// integers give kNone, as they are not registered.
THandleKind HandleKindOfType(TBridgeType type) {
  switch (type) {
    case TBridgeType::kNode: return THandleKind::kNode;
    case TBridgeType::kNodeList: return THandleKind::kNodeList;
    case TBridgeType::kNamedNodeMap: return THandleKind::kNamedNodeMap;
    case TBridgeType::kImplementation: return THandleKind::kImplementation;
    default: return THandleKind::kNone;
  }
}

bool CallerOfDocument(CQuorvexPlugInDocument* document, TBridgeCaller* caller) {
  if (!document) return false;
  caller->document = document;
  caller->record = nullptr;
  // A caller without an instance has no record that could switch the check off, so it stays on.
  caller->checkOwnership = true;
  // Stays null when the document has no tree, no root node or no handle for it. The caller is
  // still valid then, and asking for its document node answers 0.
  caller->domDocument = nullptr;
  if (TFmtNode* root = document->GetTree() ? document->GetTree()->GetRootNode() : nullptr)
    if (QVDomNode* handle = InterfaceFromNode(root)) caller->domDocument = handle->table->getOwnerDocument(handle);
  return true;
}

// The rows are built once, at the first call, and never change afterwards, so pointers to them
// stay good for the rest of the program. The three evaluation-link functions are not in the lists
// and have no row.
const std::vector<TBridgeEntry>& BridgeEntries() {
  static const std::vector<TBridgeEntry> entries = [] {
    std::vector<TBridgeEntry> rows{QV_BRIDGE_DOM_ENTRIES(QV_ENTRY_ROW) QV_BRIDGE_DOCUMENT_ENTRIES(QV_ENTRY_ROW)};
    // The lists are grouped by interface; sorting by offset puts the rows in the order of the
    // table's members.
    std::sort(rows.begin(), rows.end(), [](const TBridgeEntry& a, const TBridgeEntry& b) { return a.offset < b.offset; });
    return rows;
  }();
  return entries;
}

// The name must match exactly, case included. Null and an unknown name both give null.
const TBridgeEntry* FindBridgeEntry(const char* name) {
  if (!name) return nullptr;
  for (const TBridgeEntry& entry : BridgeEntries())
    if (std::strcmp(entry.name, name) == 0) return &entry;
  return nullptr;
}

// One table serves every add-in. It is filled at the first call, and its address stays the same
// from then on.
QAHostFuncs* HostFunctions() {
  static QAHostFuncs table = [] {
    // Clears all members first, so that an entry missing from the lists is null and not a stray
    // address.
    QAHostFuncs filled{};
    QAHostFuncs* funcs = &filled;
    funcs->size = sizeof(QAHostFuncs);
    funcs->version = QA_HOST_FUNCS_VERSION;
    // These are set by hand because they do not use the frame of this bridge: they work on the
    // record of an evaluation link and answer a status.
    funcs->EvalLink_requestURL = EvalLinkRequestUrlEntry;
    funcs->EvalLink_disable = EvalLinkDisableEntry;
    funcs->EvalLink_enable = EvalLinkEnableEntry;
    // Each assignment also compares signatures: an entry whose operation no longer fits the member
    // of the table does not compile.
    QV_BRIDGE_DOM_ENTRIES(QV_ENTRY_SLOT)
    QV_BRIDGE_DOCUMENT_ENTRIES(QV_ENTRY_SLOT)
    return filled;
  }();
  return &table;
}

// Replaces the hook for the bridge calls of all instances; an empty function switches it off.
void SetBridgeOperationHook(std::function<void()> hook) { OperationHook() = std::move(hook); }
