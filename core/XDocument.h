// The W3C Document of one shown document, and the DOM's node factory.
//
// The document creates nodes by qualified name through the class registry
// and owns every node of its own that is outside the tree (its detached
// nodes): a node joins the list when it is made, cloned or taken out of the
// tree, and leaves it when it is put into the tree; the document deletes
// the nodes still on the list when it is destroyed. It also owns the node
// lists it hands out.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/XNode.h"
#include "core/XNodeList.h"

// The DOM's DOMImplementation: answers which features the DOM supports.
class DOMImplementation : public QVDomImplementation {
 public:
  DOMImplementation();
  ~DOMImplementation() { ForgetHandle(this); }
  DOMImplementation(const DOMImplementation&) = delete;
  DOMImplementation& operator=(const DOMImplementation&) = delete;
  // TRUE for the feature "XML" or "xml" with no version or version "1.0".
  static BOOL hasFeature(const char* feature, const char* version);
};

class XDocument : public XNode {
  DECLARE_XTYPE(XDocument)
 public:
  XDocument();
  // A document over the interface of its document element (the root of the
  // tree). The caller makes the document the root's parent.
  explicit XDocument(QVDomNode* documentElement);
  // A new empty document: nothing is copied.
  XDocument(const XDocument& source);
  ~XDocument() override;

  XObject* Clone() const override;

  XDomInterface* GetInterface() { return &m_interface; }

  // The Document operations after the Node ones, in IDL order.
  QVDomNode* getDoctype() { return m_doctype; }
  DOMImplementation* getImplementation() { return m_implementation.get(); }
  QVDomNode* getDocumentElement() { return m_documentElement; }
  XNodeList* getElementsByTagName(const char* name);
  QVDomNode* createElement(const char* tagName);
  QVDomNode* createDocumentFragment();
  QVDomNode* createTextNode(const char* data);
  QVDomNode* createComment(const char* data);
  QVDomNode* createCDATASection(const char* data);
  QVDomNode* createProcessingInstruction(const char* target, const char* data);
  QVDomNode* createAttribute(const char* name);
  QVDomNode* createEntityReference(const char* name);

  void FillChildList() override;

  // Detached nodes. A null interface does nothing.
  void AddDetachedNode(QVDomNode* node);
  void RemoveDetachedNode(QVDomNode* node);
  BOOL IsDetachedNode(QVDomNode* node) const { return m_detached->Contains(node); }
  XNodeList* GetDetachedNodes() { return m_detached.get(); }

  // The common factory: makes the class registered for the node type and
  // the qualified name's namespace and local name, records it as a
  // detached node and returns its interface; null when no class is
  // registered for them.
  QVDomNode* CreateNode(int nodeType, const char* qualifiedName, const void* argument);
  // A new empty node list of this document, deleted with it.
  XNodeList* CreateNodeList();
  // Deletes a list this document made; nothing for any other. The newest
  // lists are looked at first.
  void DeleteNodeList(XNodeList* list);
  // The list of the elements named name at and below root: one list per
  // root and name, emptied for the caller to fill again, so that repeated
  // calls hand out the same list.
  XNodeList* ElementsByTagNameList(QVDomNode* root, const char* name);
  // Empties those lists: the tree they were filled from was replaced, and
  // they must not answer the nodes it freed.
  void ClearElementLists();
  // A text node of the namespace ("tex" or the MathML namespace only), made
  // over the text and recorded as detached; null for any other namespace.
  QVDomNode* CreateTextInNamespace(const char* nameSpace, const char* text);
  // The node that holds a text node's place while the text is rebuilt.
  QVDomNode* GetPlaceholderNode();

  // Qualified names: the namespace is the document's own for a name without
  // a prefix, otherwise the prefix mapped by MapPrefixToNamespace; the
  // local name is the part after the first ':'. All results are interned.
  const char* NamespaceOfQualifiedName(const char* qualifiedName);
  static const char* MapPrefixToNamespace(const char* prefix);
  const char* GetNamespace() const { return m_namespace; }
  void SetNamespace(const char* nameSpace);

  static XDocument* FromInterface(QVDomNode* node);

 private:
  void Init();

  XDomInterface m_interface;
  QVDomNode* m_doctype = nullptr;
  QVDomNode* m_documentElement = nullptr;
  std::unique_ptr<DOMImplementation> m_implementation;
  std::unique_ptr<XNodeList> m_detached;
  std::vector<std::unique_ptr<XNodeList>> m_nodeLists;
  std::vector<std::unique_ptr<XNamedNodeMap>> m_namedNodeMaps;
  std::map<std::pair<QVDomNode*, const char*>, XNodeList*> m_elementLists;
  QVDomNode* m_placeholder = nullptr;
  uint32_t m_placeholderId = 0;
  const char* m_namespace = nullptr;
};

// The local name of a qualified name (after the first ':'), interned.
const char* LocalNameOf(const char* qualifiedName);

// Argument checks of the DOM bridge; the document and the nodes are DOM
// interfaces. None of them raises.
BOOL IsNodeOfDocument(QVDomNode* document, QVDomNode* node);
BOOL IsAttributeOfDocument(QVDomNode* document, QVDomNode* node);
BOOL IsNodeListOfDocument(QVDomNode* document, QVDomNodeList* list);
BOOL IsNamedNodeMapOfDocument(QVDomNode* document, QVDomNamedNodeMap* map);
// TRUE when a is b or one of b's ancestors (by getParentNode).
BOOL IsAncestorOrSelf(QVDomNode* a, QVDomNode* b);
BOOL IsNotAncestorOrSelf(QVDomNode* a, QVDomNode* b);
