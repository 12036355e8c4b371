/*
 * Keeps the class registry that finds a class by node name, namespace and node type and creates or
 * converts its objects. Register fills a record through its callback, and each name it registers
 * gets a list of records attached to the interned name. Lookups walk that list and fall back to an
 * empty default record, so callers get a usable record rather than null. The registry shares the
 * symbol table's lifetime: a reset empties the records, and they can then register again.
 */
#include "core/XType.h"

#include <vector>

#include "core/InternedNames.h"
#include "core/Property.h"
#include "core/SymbolTable.h"
#include "core/XAttribute.h"
#include "core/XDocType.h"
#include "core/XDocument.h"
#include "core/XElement.h"
#include "core/XFragment.h"
#include "core/XNotation.h"
#include "core/XPI.h"
#include "core/XText.h"
#include "platform/Debug.h"

// Null until EnsureTypeAtoms runs; TypesOfName takes a null g_atomXType to mean that no name can
// have a class yet.
const char* g_atomXType = nullptr;
const char* g_atomXNode = nullptr;
const char* g_atomTex = nullptr;
const char* g_atomMathML = nullptr;

namespace {

const TNameEntry kTypeAtoms[] = {
    {&g_atomXType, "XType"},
    {&g_atomXNode, "XNode"},
    {&g_atomTex, "tex"},
    {&g_atomMathML, "http://www.w3.org/1998/Math/MathML"},
};
TInternedNameTable g_typeAtoms(kTypeAtoms);

std::vector<XType*>& RegisteredTypes() {
  static std::vector<XType*> types;
  return types;
}

std::vector<const char*>& TypeNames() {
  static std::vector<const char*> names;
  return names;
}

// The interned names die with the global symbol table: every record goes
// back to its unregistered state (the atoms are cleared with their table).
void ResetRegistry() {
  // Swapping leaves the registry empty before the records are reset, so a record that registers
  // again is listed afresh.
  std::vector<XType*> types;
  types.swap(RegisteredTypes());
  for (XType* t : types) t->Unregister();
  TypeNames().clear();
}

}  // namespace

void EnsureTypeAtoms() {
  if (g_typeAtoms.IsInterned()) return;
  // The symbol table must exist before the atoms are interned in it. After a reset has cleared the
  // atoms, the next call does this setup again.
  CreateGlobalSymbolTable();
  RegisterSymbolTableReset("class registry", ResetRegistry);
  g_typeAtoms.Intern();
}

XType::XType(RegisterFunction registration) : m_registration(registration) {}

XType::~XType() = default;

void XType::Register() {
  EnsureTypeAtoms();
  if (m_registered) return;
  // Set before the callback runs, so a callback that leads back to Register for the same record
  // returns at once instead of recursing.
  m_registered = TRUE;
  RegisteredTypes().push_back(this);
  if (m_registration) m_registration(*this);
}

void XType::Unregister() {
  // The registration callback is the one thing kept, which lets a later Register fill the record
  // again.
  m_className = m_nodeName = m_namespace = nullptr;
  m_nodeType = 1;
  m_baseTypes.RemoveAll();
  m_create = nullptr;
  m_namedArgument = kNoArgument;
  m_toObject = nullptr;
  m_fromObject = nullptr;
  m_toInterface = nullptr;
  m_fromInterface = nullptr;
  m_registered = FALSE;
}

// Names are interned so that equal names share one pointer; FindTypeInNameList compares namespaces
// by pointer alone. A null name clears the field.
void XType::SetClassName(const char* name) { m_className = name ? InternSymbol(name) : nullptr; }
void XType::SetNodeName(const char* name) { m_nodeName = name ? InternSymbol(name) : nullptr; }
void XType::SetNamespace(const char* name) { m_namespace = name ? InternSymbol(name) : nullptr; }

void XType::SetFunctions(CreateFunction create, ToInterfaceFunction toInterface,
                         FromInterfaceFunction fromInterface) {
  m_create = create;
  // Object conversions are the same for each class; only the factory and the interface conversions
  // vary.
  m_toObject = IdentityToObject;
  m_fromObject = IdentityFromObject;
  m_toInterface = toInterface;
  m_fromInterface = fromInterface;
}

void XType::RegisterName(const char* name) {
  ASSERT(name != nullptr);
  if (name) AddTypeToName(InternSymbol(name), this);
}

void XType::Describe(const XClassRecord& record) {
  SetClassName(record.className);
  SetFunctions(record.create, record.toInterface, record.fromInterface);
  SetNamedArgument(record.namedArgument);
  // The record holds the address of a namespace variable, not its value, so a record built before
  // the atoms are interned still gets the right name here.
  SetNamespace(record.nameSpace ? *record.nameSpace : nullptr);
  SetNodeName(record.nodeName);
  SetNodeType(record.nodeType);
  // The base goes in before the names are registered, because AddTypeToName asks IsKindOf where to
  // place the class.
  if (record.base) AddBaseType(record.base);
  RegisterOwnNames();
}

void XType::RegisterOwnNames() {
  if (m_className) RegisterName(m_className);
  if (m_nodeName) RegisterName(m_nodeName);
}

// Searches the base types depth first, so indirect bases count too, and a class is a kind of
// itself.
BOOL XType::IsKindOf(const XType* type) const {
  if (this == type) return TRUE;
  for (POSITION pos = m_baseTypes.GetHeadPosition(); pos;)
    if (static_cast<const XType*>(m_baseTypes.GetNext(pos))->IsKindOf(type)) return TRUE;
  return FALSE;
}

void RegisterTypes(std::initializer_list<XType*> types) {
  for (XType* t : types) t->Register();
}

void RegisterDomClasses() {
  RegisterTypes({&XObject::classType, &XNode::classType, &XElement::classType, &XAttribute::classType,
                 &XDocument::classType, &XDocType::classType, &XEntity::classType, &XEntityRef::classType,
                 &XNotation::classType, &XPI::classType, &XFragment::classType, &XCharacterData::classType,
                 &XTextData::classType, &XText::classType, &XCDataSection::classType, &XComment::classType});
}

namespace {

// Left unfilled: with no functions its factory and conversions give null.
XType g_defaultType(nullptr);

}  // namespace

XType* GetDefaultType() { return &g_defaultType; }

void RegisterDefaultType() { g_defaultType.Register(); }

void AddTypeToName(const char* name, XType* type) {
  auto* list = static_cast<TXTypeListProperty*>(GetSymbolProperty(name, g_atomXType));
  if (!list) {
    list = new TXTypeListProperty(name);
    SetSymbolProperty(name, g_atomXType, list);
    // Runs only when the name gets its first class, so each name is listed once.
    TypeNames().push_back(name);
  }
  // Name-taking constructors register their name on every construction;
  // a record already listed is not appended again, so the list stays
  // bounded.
  if (list->m_types.Find(type)) return;
  // A class that derives from one already listed under the name is the
  // more special answer to it and goes before its base: a plain element
  // class may register the names of containers that an upper library
  // later gives classes of their own, whatever order the libraries
  // register in.
  for (POSITION pos = list->m_types.GetHeadPosition(); pos;) {
    auto* listed = static_cast<XType*>(list->m_types.GetNext(pos));
    if (type->IsKindOf(listed)) {
      // With A and B listed and a new D derived from B, the list becomes A, D, B.
      list->m_types.InsertBefore(listed, type);
      return;
    }
  }
  // A base that registers after its subclass lands here, behind it, so the special class still
  // comes first.
  list->Add(type);
}

namespace {

const XPtrList* TypesOfName(const char* name) {
  if (!name || !g_atomXType) return nullptr;
  auto* list = static_cast<TXTypeListProperty*>(GetSymbolProperty(name, g_atomXType));
  return list ? &list->m_types : nullptr;
}

}  // namespace

const std::vector<const char*>& RegisteredTypeNames() { return TypeNames(); }

XType* FindFirstTypeOfName(const char* name) {
  const XPtrList* types = TypesOfName(name);
  return types && !types->IsEmpty() ? static_cast<XType*>(types->GetHead()) : nullptr;
}

XType* FindTypeInNameList(const char* nameSpace, const char* name, int nodeType) {
  const XPtrList* types = TypesOfName(name);
  if (!types) return nullptr;
  for (POSITION pos = types->GetHeadPosition(); pos;) {
    auto* t = static_cast<XType*>(types->GetNext(pos));
    // The first match wins, which is why subclasses stand before their bases. A null namespace
    // matches any; otherwise the caller must pass an interned one, as FindTypeByElement does.
    if (t->GetNodeType() == nodeType && (!nameSpace || t->GetNamespace() == nameSpace)) return t;
  }
  return nullptr;
}

XType* FindTypeByName(const char* text) {
  XType* t = text ? FindFirstTypeOfName(InternSymbol(text)) : nullptr;
  return t ? t : GetDefaultType();
}

XType* FindTypeByElement(int nodeType, const char* nameSpace, const char* name) {
  XType* t = nullptr;
  if (name) t = FindTypeInNameList(nameSpace ? InternSymbol(nameSpace) : nullptr, InternSymbol(name), nodeType);
  return t ? t : GetDefaultType();
}

XObject* CreateNodeByElement(int nodeType, const char* nameSpace, const char* name, const void* argument) {
  const XType* type = FindTypeByElement(nodeType, nameSpace, name);
  const bool text =
      nodeType == QV_DOM_TEXT_NODE || nodeType == QV_DOM_CDATA_SECTION_NODE || nodeType == QV_DOM_COMMENT_NODE;
  // The argument is untyped, so it reaches the factory only when the class expects the kind this
  // node type supplies. A text node's class marked kTakesText gets the text; one marked kTakesName
  // gets null instead of misreading the text as a name.
  const XType::TNamedArgument given = text ? XType::kTakesText : XType::kTakesName;
  return type->Create(type->GetNamedArgument() == given ? argument : nullptr);
}

XObject* CastToType(const XType* type, const XObject* object) { return object ? object->IsKindOf(type) : nullptr; }

XObject* CastToExactType(const XType* type, const XObject* object) {
  return object ? object->IsExactly(type) : nullptr;
}

void* CastByTypeName(const char* className, XObject* object) {
  // An unknown class name leads to the default record, whose conversion gives null, so a failed
  // lookup and a null object look alike to the caller.
  return object ? FindTypeByName(className)->FromObject(object) : nullptr;
}

XObject* UpcastByTypeName(const char* className, void* object) {
  // The pointer carries no type, so the caller must name the class it really belongs to.
  return object ? FindTypeByName(className)->ToObject(object) : nullptr;
}
