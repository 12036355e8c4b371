// The class registry. Every document class has one static XType record:
// class name, DOM node name, node type and namespace, base records, a
// factory and four pointer conversions. Records are found by interned name
// through the "XType" property of the global symbol table, where each name
// lists the records registered under it in registration order.
//
// Records are filled by explicit registration at start-up (never by static
// initialisers), in a fixed order: MathML classes, formatted nodes, DOM
// classes, and the default record last. When the global symbol table is
// destroyed every record returns to its unregistered state, so the next
// start registers afresh.
#pragma once

#include <initializer_list>
#include <vector>

#include "core/ObLists.h"
#include "core/XObject.h"

// Interned at the first registration: the property key of record lists,
// the DOM namespace, the formatted-node namespace, the MathML namespace.
extern const char* g_atomXType;
extern const char* g_atomXNode;
extern const char* g_atomTex;
extern const char* g_atomMathML;
void EnsureTypeAtoms();

struct XClassRecord;

class XType {
 public:
  using RegisterFunction = void (*)(XType&);
  using CreateFunction = XObject* (*)(const void* argument);
  using ToObjectFunction = XObject* (*)(void* object);
  using FromObjectFunction = void* (*)(XObject* object);
  using ToInterfaceFunction = QVDomNode* (*)(void* object);
  using FromInterfaceFunction = void* (*)(QVDomNode* interface);

  // What a factory is given when a node is made by its element's or node's
  // name (CreateNodeByElement, the DOM's create calls): the name, for a
  // class that takes its name; the text, for character data made over
  // their text; otherwise nothing. A factory never gets an argument of a
  // kind it did not ask for (a class whose factory reads a structure of
  // its own gets it only from a caller that names the class).
  enum TNamedArgument : uint8_t { kNoArgument, kTakesName, kTakesText };

  explicit XType(RegisterFunction registration);
  virtual ~XType();
  XType(const XType&) = delete;
  XType& operator=(const XType&) = delete;

  // Runs the registration function once per start (after making the
  // global symbol table and the atoms when they do not exist yet).
  void Register();
  BOOL IsRegistered() const { return m_registered; }
  // Back to the state before registration.
  void Unregister();

  void SetClassName(const char* name);
  void SetNodeName(const char* name);
  void SetNamespace(const char* name);
  void SetNodeType(int nodeType) { m_nodeType = nodeType; }
  void AddBaseType(XType* base) { m_baseTypes.AddTail(base); }
  // Sets the factory and the conversions; the object conversions are the
  // identity and the interface conversions are the identity unless given.
  void SetFunctions(CreateFunction create, ToInterfaceFunction toInterface = IdentityToInterface,
                    FromInterfaceFunction fromInterface = IdentityFromInterface);
  void SetCreateFunction(CreateFunction create) { m_create = create; }
  void SetNamedArgument(TNamedArgument kind) { m_namedArgument = kind; }
  TNamedArgument GetNamedArgument() const { return m_namedArgument; }
  // Fills the record from one description (names, node type, namespace,
  // base, factory and interface conversions) and registers its own names.
  void Describe(const XClassRecord& record);
  // Appends this record to the list of the name, unless it is listed there
  // already.
  void RegisterName(const char* name);
  // RegisterName of the class name, then of the node name.
  void RegisterOwnNames();

  const char* GetClassName() const { return m_className; }
  const char* GetNodeName() const { return m_nodeName; }
  int GetNodeType() const { return m_nodeType; }
  const char* GetNamespace() const { return m_namespace; }
  const XPtrList& GetBaseTypes() const { return m_baseTypes; }

  BOOL IsSameType(const XType* type) const { return this == type; }
  // This record, or one reachable through the base lists (depth first).
  BOOL IsKindOf(const XType* type) const;

  XObject* Create(const void* argument) const { return m_create ? m_create(argument) : nullptr; }
  XObject* ToObject(void* object) const { return m_toObject ? m_toObject(object) : nullptr; }
  void* FromObject(XObject* object) const { return m_fromObject ? m_fromObject(object) : nullptr; }
  QVDomNode* ToInterface(void* object) const { return m_toInterface ? m_toInterface(object) : nullptr; }
  ToInterfaceFunction GetToInterfaceFunction() const { return m_toInterface; }
  void* FromInterface(QVDomNode* interface) const {
    return m_fromInterface ? m_fromInterface(interface) : nullptr;
  }

  template <class T>
  static XObject* CreateObject(const void*) {
    return new T;
  }
  // Every class's XObject part starts its object, so the object
  // conversions keep the address.
  static XObject* IdentityToObject(void* object) { return static_cast<XObject*>(object); }
  static void* IdentityFromObject(XObject* object) { return object; }
  static QVDomNode* IdentityToInterface(void* object) { return static_cast<QVDomNode*>(object); }
  static void* IdentityFromInterface(QVDomNode* interface) { return interface; }

 private:
  const char* m_className = nullptr;
  const char* m_nodeName = nullptr;
  int m_nodeType = 1;
  const char* m_namespace = nullptr;
  XPtrList m_baseTypes;
  CreateFunction m_create = nullptr;
  TNamedArgument m_namedArgument = kNoArgument;
  ToObjectFunction m_toObject = nullptr;
  FromObjectFunction m_fromObject = nullptr;
  ToInterfaceFunction m_toInterface = nullptr;
  FromInterfaceFunction m_fromInterface = nullptr;
  RegisterFunction m_registration;
  BOOL m_registered = FALSE;
};

// One node class as the registry records it: what a class's RegisterType
// passes to XType::Describe in place of a sequence of setter calls, e.g.
//   t.Describe({"TFmtUnitNode", "unit", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
//               &XType::CreateObject<TFmtUnitNode>, &xdom::ToOwnInterface<TFmtUnitNode>,
//               &xdom::FromOwnInterface});
struct XClassRecord {
  const char* className;
  const char* nodeName;  // null for none
  int nodeType;
  // The namespace atom (&g_atomTex, &g_atomXNode, &g_atomMathML), read when
  // the class registers; null for none.
  const char* const* nameSpace;
  XType* base;  // null for none
  XType::CreateFunction create;
  XType::ToInterfaceFunction toInterface = XType::IdentityToInterface;
  XType::FromInterfaceFunction fromInterface = XType::IdentityFromInterface;
  // What the factory takes when the node is made by name.
  XType::TNamedArgument namedArgument = XType::kNoArgument;
};

// Registers the records of a group in order.
void RegisterTypes(std::initializer_list<XType*> types);
// The DOM classes of the object model, in registration order.
void RegisterDomClasses();
// The record that failed lookups return: no names, node type 1, no bases,
// and a factory and conversions that all give null.
XType* GetDefaultType();
void RegisterDefaultType();

void AddTypeToName(const char* name, XType* type);
// Every name records are registered under, in the order each was first
// registered (for tools and tests that go through all of them).
const std::vector<const char*>& RegisteredTypeNames();
XType* FindFirstTypeOfName(const char* name);
// First record of the name's list with the node type and namespace (any
// namespace when null).
XType* FindTypeInNameList(const char* nameSpace, const char* name, int nodeType);
// These never fail: an unknown name gives the default record.
XType* FindTypeByName(const char* text);
XType* FindTypeByElement(int nodeType, const char* nameSpace, const char* name);
// A new object of the class registered for the element; null when none is.
// ARGUMENT is the name (or, for text, comment and CDATA nodes, the text)
// the node is made with; the factory gets it only when it takes one of
// that kind.
XObject* CreateNodeByElement(int nodeType, const char* nameSpace, const char* name, const void* argument);

// The object when its record is the type or derives from it, else null.
XObject* CastToType(const XType* type, const XObject* object);
XObject* CastToExactType(const XType* type, const XObject* object);
// Conversions only, no test: the pointer for a registered class name,
// null for an unknown name.
void* CastByTypeName(const char* className, XObject* object);
XObject* UpcastByTypeName(const char* className, void* object);

// The checked cast: the object as a T when its record is T's or derives
// from it, else null.
template <class T>
T* CheckedCast(XObject* object) {
  return static_cast<T*>(CastToType(&T::classType, object));
}
template <class T>
const T* CheckedCast(const XObject* object) {
  return static_cast<const T*>(CastToType(&T::classType, object));
}
