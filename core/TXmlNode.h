// The XML parse tree: one class for every grammar item, white space,
// comments and declarations included. Each class is at once a node of the
// tree and the rule that parses it from the scanner's tokens; every node
// writes itself back as XML text.
#pragma once

#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/SmallBlocks.h"

class TXmlScanner;

#define QV_XML_NODE_CLASSES(X)                                                                          \
  X(LitNode) X(AtomNode) X(PairNode) X(ListNode) X(DocumentNode) X(XmlDeclNode) X(DTDeclNode)           \
  X(ElementNode) X(AttListNode) X(EltDeclNode) X(EltSpecNode) X(AttDeclNode) X(AttSpecNode)             \
  X(AttDefnNode) X(AttEnumNode) X(EntDeclNode) X(NotDeclNode) X(ExternNode) X(PInstNode) X(PIValNode)   \
  X(AttribNode) X(SpaceNode) X(CharDataNode) X(CommentNode) X(CDataNode) X(CharRefNode) X(EntRefNode)   \
  X(PERefNode) X(NameNode) X(AttValNode) X(EntValNode) X(SysLitNode) X(PubLitNode)

#define QV_XML_DECLARE_CLASS(name) class TXml##name;
QV_XML_NODE_CLASSES(QV_XML_DECLARE_CLASS)
#undef QV_XML_DECLARE_CLASS

class TXmlNode : public CObject {
  DECLARE_DYNAMIC(TXmlNode)
 public:
  TXmlNode() = default;
  TXmlNode(const TXmlNode& other) : CObject(other) {}
  TXmlNode& operator=(const TXmlNode&) = delete;

  // A parse makes a node for every item of a document (and the SAX entry
  // drops each soon after): they come from the small block pools. The
  // destructor is virtual, so a deletion through any base gives back the
  // size of the object made.
  static void* operator new(std::size_t size) { return qv::AllocateSmallBlock(size); }
  static void operator delete(void* block, std::size_t size) { qv::FreeSmallBlock(block, size); }

  // The name in the class's run-time record, e.g. "TXmlElementNode".
  const char* GetClassName() const { return GetRuntimeClass()->m_lpszClassName; }
  // A deep copy of the same class.
  virtual TXmlNode* Clone() const = 0;

  // Type tests: a class answers itself for its own test and its bases'.
#define QV_XML_TYPE_TEST(name) \
  virtual TXml##name* As##name() { return nullptr; }
  QV_XML_NODE_CLASSES(QV_XML_TYPE_TEST)
#undef QV_XML_TYPE_TEST

  // Processing instructions, white space and comments.
  virtual bool IsMisc() const { return false; }
  virtual void Parse(TXmlScanner& scanner) {}
  virtual void WriteXml(CString& out) const {}
};

// An owning pointer that copies by cloning, so that copying a node copies
// its subtree.
template <class T>
class TXmlOwned {
 public:
  TXmlOwned() = default;
  explicit TXmlOwned(T* node) : m_node(node) {}
  TXmlOwned(const TXmlOwned& other) : m_node(other ? static_cast<T*>(other->Clone()) : nullptr) {}
  TXmlOwned(TXmlOwned&&) noexcept = default;
  TXmlOwned& operator=(TXmlOwned other) {
    m_node = std::move(other.m_node);
    return *this;
  }
  T* get() const { return m_node.get(); }
  T* operator->() const { return m_node.get(); }
  explicit operator bool() const { return bool(m_node); }
  void reset(T* node = nullptr) { m_node.reset(node); }

 private:
  std::unique_ptr<T> m_node;
};

// Appends a node's text, or "<!NULL>" for a missing one.
void WriteXmlOf(const TXmlNode* node, CString& out);

#define QV_XML_CLASS(name, base)                                      \
  DECLARE_DYNCREATE(TXml##name)                                       \
 public:                                                              \
  TXmlNode* Clone() const override { return new TXml##name(*this); } \
  TXml##name* As##name() override { return this; }

// ---- the four base kinds ----

class TXmlLitNode : public TXmlNode {
  DECLARE_DYNAMIC(TXmlLitNode)

 public:
  TXmlLitNode* AsLitNode() override { return this; }
  void Parse(TXmlScanner& scanner) override;
  void WriteXml(CString& out) const override;
  // Checks the literal's text; the base accepts everything.
  virtual void CheckValue(TXmlScanner& scanner) {}

  char m_quote = 0;
  CString m_text;
};

class TXmlAtomNode : public TXmlNode {
  DECLARE_DYNAMIC(TXmlAtomNode)

 public:
  TXmlAtomNode* AsAtomNode() override { return this; }
  void Parse(TXmlScanner& scanner) override;
  void WriteXml(CString& out) const override { out += m_text; }

  CString m_text;
};

class TXmlPairNode : public TXmlNode {
  DECLARE_DYNAMIC(TXmlPairNode)

 public:
  TXmlPairNode* AsPairNode() override { return this; }
  void Parse(TXmlScanner& scanner) override;
  void WriteXml(CString& out) const override;
  virtual TXmlNode* CreateFirst(TXmlScanner& scanner);
  virtual TXmlNode* CreateSecond(TXmlScanner& scanner);

  TXmlOwned<TXmlNode> m_first;
  TXmlOwned<TXmlNode> m_second;
};

class TXmlListNode : public TXmlNode {
  DECLARE_DYNAMIC(TXmlListNode)

 public:
  TXmlListNode* AsListNode() override { return this; }
  void Parse(TXmlScanner& scanner) override;
  void WriteXml(CString& out) const override;
  // The next child, or null to end the list.
  virtual TXmlNode* CreateChild(TXmlScanner& scanner);
  // True to accept; on refusal `message` says why (the child is kept).
  virtual bool CheckChild(TXmlNode* child, CString& message) { return true; }

  void Append(TXmlNode* child) { m_children.emplace_back(child); }
  int GetCount() const { return int(m_children.size()); }
  TXmlNode* GetChild(int i) const { return m_children[size_t(i)].get(); }

 protected:
  void WriteChildren(CString& out) const;

  std::vector<TXmlOwned<TXmlNode>> m_children;
};

// ---- atoms and literals ----

#define QV_XML_ATOM(name, misc)                                        \
  class TXml##name : public TXmlAtomNode {                             \
    QV_XML_CLASS(name, TXmlAtomNode)                                   \
    bool IsMisc() const override { return misc; }                      \
    void Parse(TXmlScanner& scanner) override;                         \
    void WriteXml(CString& out) const override;                        \
  };
QV_XML_ATOM(PIValNode, false)
QV_XML_ATOM(SpaceNode, true)
QV_XML_ATOM(CharDataNode, false)
QV_XML_ATOM(CommentNode, true)
QV_XML_ATOM(CDataNode, false)
QV_XML_ATOM(CharRefNode, false)
QV_XML_ATOM(EntRefNode, false)
QV_XML_ATOM(PERefNode, false)
#undef QV_XML_ATOM

class TXmlNameNode : public TXmlAtomNode {
  QV_XML_CLASS(NameNode, TXmlAtomNode)
  void Parse(TXmlScanner& scanner) override;
  void WriteXml(CString& out) const override;
  // The interned name when the token was a name or an opener, else the text.
  const char* GetName() const { return m_symbol ? m_symbol : m_text.c_str(); }

  const char* m_symbol = nullptr;
};

class TXmlAttValNode : public TXmlLitNode {
  QV_XML_CLASS(AttValNode, TXmlLitNode)
  void CheckValue(TXmlScanner& scanner) override;
  // The value handed to the application: the predefined entities and
  // character references expanded, other references as written.
  CString ExpandedValue(TXmlScanner* scanner) const;
};

#define QV_XML_LITERAL(name)                 \
  class TXml##name : public TXmlLitNode {    \
    QV_XML_CLASS(name, TXmlLitNode)          \
  };
QV_XML_LITERAL(EntValNode)
QV_XML_LITERAL(SysLitNode)
QV_XML_LITERAL(PubLitNode)
#undef QV_XML_LITERAL

// ---- pairs ----

class TXmlAttribNode : public TXmlPairNode {
  QV_XML_CLASS(AttribNode, TXmlPairNode)
  void WriteXml(CString& out) const override;
  TXmlNode* CreateSecond(TXmlScanner& scanner) override;
  const char* GetName() const;
  TXmlAttValNode* GetValue() const;
};

class TXmlPInstNode : public TXmlPairNode {
  QV_XML_CLASS(PInstNode, TXmlPairNode)
  bool IsMisc() const override { return true; }
  void Parse(TXmlScanner& scanner) override;
  void WriteXml(CString& out) const override;
};

class TXmlEltDeclNode : public TXmlPairNode {
  QV_XML_CLASS(EltDeclNode, TXmlPairNode)
  void Parse(TXmlScanner& scanner) override;
  void WriteXml(CString& out) const override;
};

class TXmlAttDeclNode : public TXmlPairNode {
  QV_XML_CLASS(AttDeclNode, TXmlPairNode)
  void Parse(TXmlScanner& scanner) override;
  void WriteXml(CString& out) const override;
};

class TXmlEntDeclNode : public TXmlPairNode {
  QV_XML_CLASS(EntDeclNode, TXmlPairNode)
  void Parse(TXmlScanner& scanner) override;
  void WriteXml(CString& out) const override;

  int m_flags = 0;  // bit 0: a parameter entity
};

class TXmlNotDeclNode : public TXmlPairNode {
  QV_XML_CLASS(NotDeclNode, TXmlPairNode)
  void Parse(TXmlScanner& scanner) override;
  void WriteXml(CString& out) const override;
};

// ---- other nodes ----

class TXmlExternNode : public TXmlNode {
  QV_XML_CLASS(ExternNode, TXmlNode)
  void Parse(TXmlScanner& scanner) override;
  void WriteXml(CString& out) const override;

  TXmlOwned<TXmlSysLitNode> m_system;
  TXmlOwned<TXmlPubLitNode> m_public;
  TXmlOwned<TXmlNameNode> m_ndata;
};

class TXmlAttDefnNode : public TXmlNode {
  QV_XML_CLASS(AttDefnNode, TXmlNode)
  void Parse(TXmlScanner& scanner) override;
  void WriteXml(CString& out) const override;

  TXmlOwned<TXmlNameNode> m_name;
  TXmlOwned<TXmlNode> m_type;  // a name or an enumeration
  TXmlOwned<TXmlNameNode> m_keyword;
  TXmlOwned<TXmlAttValNode> m_value;
};

// ---- lists ----

class TXmlDocumentNode : public TXmlListNode {
  QV_XML_CLASS(DocumentNode, TXmlListNode)
  TXmlDocumentNode() = default;
  TXmlDocumentNode(const TXmlDocumentNode& other) : TXmlListNode(other) {}  // the encoding is not copied
  void Parse(TXmlScanner& scanner) override;
  TXmlNode* CreateChild(TXmlScanner& scanner) override;

  CString m_encoding;
};

class TXmlXmlDeclNode : public TXmlListNode {
  QV_XML_CLASS(XmlDeclNode, TXmlListNode)
  TXmlXmlDeclNode() = default;
  TXmlXmlDeclNode(const TXmlXmlDeclNode& other);
  void Parse(TXmlScanner& scanner) override;
  void WriteXml(CString& out) const override;
  TXmlNode* CreateChild(TXmlScanner& scanner) override;
  bool CheckChild(TXmlNode* child, CString& message) override;

  // Children of the list, not owned separately.
  TXmlAttribNode* m_version = nullptr;
  TXmlAttribNode* m_encoding = nullptr;
  TXmlAttribNode* m_standalone = nullptr;
};

class TXmlDTDeclNode : public TXmlListNode {
  QV_XML_CLASS(DTDeclNode, TXmlListNode)
  void Parse(TXmlScanner& scanner) override;
  void WriteXml(CString& out) const override;
  TXmlNode* CreateChild(TXmlScanner& scanner) override;
  bool CheckChild(TXmlNode* child, CString& message) override;

  TXmlOwned<TXmlNameNode> m_name;
  TXmlOwned<TXmlExternNode> m_extern;
  int m_flags = 0;  // bit 0: no internal subset
};

class TXmlAttListNode : public TXmlListNode {
  QV_XML_CLASS(AttListNode, TXmlListNode)
  TXmlAttListNode() = default;
  // The copy's set of names is made from its own children when first needed.
  TXmlAttListNode(const TXmlAttListNode& other) : TXmlListNode(other) {}
  TXmlNode* CreateChild(TXmlScanner& scanner) override;
  // Reads a token: white space or an attribute, else null.
  static TXmlNode* CreateSpaceOrAttribute(TXmlScanner& scanner);
  // Refuses an attribute whose name an earlier child has. The names of the
  // children (views of the children's own texts) are kept in a hashed set,
  // brought up to date on each check, so a tag of n attributes is checked
  // in time proportional to n.
  bool CheckChild(TXmlNode* child, CString& message) override;

 private:
  std::unordered_set<std::string_view> m_names;
  size_t m_namedChildren = 0;  // the children whose names are in the set
};

class TXmlElementNode : public TXmlListNode {
  QV_XML_CLASS(ElementNode, TXmlListNode)
  void Parse(TXmlScanner& scanner) override;
  void WriteXml(CString& out) const override;
  TXmlNode* CreateChild(TXmlScanner& scanner) override;
  bool CheckChild(TXmlNode* child, CString& message) override;

  TXmlOwned<TXmlNameNode> m_name;
  TXmlOwned<TXmlAttListNode> m_attributes;
  int m_flags = 0;  // bit 0: an empty-element tag

 private:
  // An element of content that no tree keeps: its name and attributes are
  // read into locals, so that reading for events makes no node for them.
  void ParseUnkept(TXmlScanner& scanner);
  void ParseParts(TXmlScanner& scanner, TXmlNameNode& name, TXmlAttListNode& attributes);
  void ParseContentAndEndTag(TXmlScanner& scanner, const char* name);
};

class TXmlEltSpecNode : public TXmlListNode {
  QV_XML_CLASS(EltSpecNode, TXmlListNode)
  void Parse(TXmlScanner& scanner) override;
  void WriteXml(CString& out) const override;
  bool CheckChild(TXmlNode* child, CString& message) override;
  bool HasPCData() const;

  char m_separator = 0;
  char m_occurrence = 0;
  TXmlOwned<TXmlNameNode> m_name;
  int m_flags = 0;  // bit 0: mixed content

 private:
  bool ParseGroup(TXmlScanner& scanner);
  void ParseOccurrence(TXmlScanner& scanner);
};

class TXmlAttSpecNode : public TXmlListNode {
  QV_XML_CLASS(AttSpecNode, TXmlListNode)
  TXmlNode* CreateChild(TXmlScanner& scanner) override;
};

class TXmlAttEnumNode : public TXmlListNode {
  QV_XML_CLASS(AttEnumNode, TXmlListNode)
  void Parse(TXmlScanner& scanner) override;
  void WriteXml(CString& out) const override;
  TXmlNode* CreateChild(TXmlScanner& scanner) override;

  int m_flags = 0;  // bit 0: a NOTATION type
};

#undef QV_XML_CLASS
