// The add-in's side of the DOM: one wrapper class per DOM interface, each
// operation a call of one host entry; the cache that gives every handle
// one wrapper; the add-in's DOMException for the host's negative results.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/AddInInterface.h"
#include "platform/CException.h"

namespace treevane {

// A negative host result: the code exactly as the host returned it.
class DOMException : public CException {
 public:
  explicit DOMException(intptr_t code) : m_code(code) {}
  intptr_t m_code;
};

// Throws a new DOMException for a negative value; answers the value.
intptr_t ThrowIfDOMError(intptr_t value);

// The host table kept from QA_Initialize to QA_Shutdown; a call without one
// is refused as an internal failure.
void SetHost(QAHostFuncs* host);
QAHostFuncs& Host();

class CNodeWrapperCache;
class DOMNodeList;
class DOMNamedNodeMap;
class DOMDOMImplementation;

// The common part of every wrapper: the instance it was asked for and its
// handle. Freed only by the cache, through this base.
class DOMWrapper {
 public:
  DOMWrapper(QAInstance* instance, void* handle) : m_instance(instance), m_handle(handle) {}
  virtual ~DOMWrapper() = default;
  DOMWrapper(const DOMWrapper&) = delete;
  DOMWrapper& operator=(const DOMWrapper&) = delete;
  void* Handle() const { return m_handle; }
  QAInstance* Instance() const { return m_instance; }

 protected:
  QAInstance* m_instance;
  void* m_handle;
};

class DOMNode : public DOMWrapper {
 public:
  using DOMWrapper::DOMWrapper;
  QVDomNode* Node() const { return static_cast<QVDomNode*>(m_handle); }
  virtual const char* getNodeName();
  virtual const char* getNodeValue();
  virtual void setNodeValue(const char* value);
  virtual int getNodeType();
  virtual DOMNode* getParentNode();
  virtual DOMNodeList* getChildNodes();
  virtual DOMNode* getFirstChild();
  virtual DOMNode* getLastChild();
  virtual DOMNode* getPreviousSibling();
  virtual DOMNode* getNextSibling();
  virtual DOMNamedNodeMap* getAttributes();
  virtual DOMNode* getOwnerDocument();
  virtual DOMNode* insertBefore(DOMNode* newChild, DOMNode* refChild);
  virtual DOMNode* replaceChild(DOMNode* newChild, DOMNode* oldChild);
  virtual DOMNode* removeChild(DOMNode* oldChild);
  virtual DOMNode* appendChild(DOMNode* newChild);
  virtual bool hasChildNodes();
  virtual DOMNode* cloneNode(bool deep);
};

class DOMElement : public DOMNode {
 public:
  using DOMNode::DOMNode;
  virtual const char* getTagName();
  virtual const char* getAttribute(const char* name);
  virtual void setAttribute(const char* name, const char* value);
  virtual void removeAttribute(const char* name);
  virtual DOMNode* getAttributeNode(const char* name);
  virtual DOMNode* setAttributeNode(DOMNode* attr);
  virtual DOMNode* removeAttributeNode(DOMNode* attr);
  virtual DOMNodeList* getElementsByTagName(const char* name);
  virtual void normalize();
};

class DOMAttribute : public DOMNode {
 public:
  using DOMNode::DOMNode;
  virtual const char* getName();
  virtual bool getSpecified();
  virtual const char* getValue();
  virtual void setValue(const char* value);
};

class DOMCharacterData : public DOMNode {
 public:
  using DOMNode::DOMNode;
  virtual const char* getData();
  virtual void setData(const char* data);
  virtual int getLength();
  virtual const char* substringData(int offset, int count);
  virtual void appendData(const char* text);
  virtual void insertData(int offset, const char* text);
  virtual void deleteData(int offset, int count);
  virtual void replaceData(int offset, int count, const char* text);
};

class DOMText : public DOMCharacterData {
 public:
  using DOMCharacterData::DOMCharacterData;
  virtual DOMNode* splitText(int offset);
};

class DOMCDATASection : public DOMText {
 public:
  using DOMText::DOMText;
};

class DOMEntityReference : public DOMNode {
 public:
  using DOMNode::DOMNode;
};

class DOMEntity : public DOMNode {
 public:
  using DOMNode::DOMNode;
  virtual const char* getPublicId();
  virtual const char* getSystemId();
  virtual const char* getNotationName();
};

class DOMProcessingInstruction : public DOMNode {
 public:
  using DOMNode::DOMNode;
  virtual const char* getTarget();
  virtual const char* getData();
  virtual void setData(const char* data);
};

class DOMComment : public DOMCharacterData {
 public:
  using DOMCharacterData::DOMCharacterData;
};

class DOMDocument : public DOMNode {
 public:
  using DOMNode::DOMNode;
  virtual DOMNode* getDoctype();
  virtual DOMDOMImplementation* getImplementation();
  virtual DOMNode* getDocumentElement();
  virtual DOMNodeList* getElementsByTagName(const char* name);
  virtual DOMNode* createElement(const char* tagName);
  virtual DOMNode* createDocumentFragment();
  virtual DOMNode* createTextNode(const char* data);
  virtual DOMNode* createComment(const char* data);
  virtual DOMNode* createCDATASection(const char* data);
  virtual DOMNode* createProcessingInstruction(const char* target, const char* data);
  virtual DOMNode* createAttribute(const char* name);
  virtual DOMNode* createEntityReference(const char* name);
  // Unchecked: the host's result as it came (a text, 0 or a negative code).
  intptr_t getTexString(DOMNode* node);
  intptr_t getMmlString(DOMNode* node);
  void invalidate();
  int recomposeAndRedraw();
  void setOwnershipCheck(bool on);
};

class DOMDocumentType : public DOMNode {
 public:
  using DOMNode::DOMNode;
  virtual const char* getName();
  virtual DOMNamedNodeMap* getEntities();
  virtual DOMNamedNodeMap* getNotations();
};

class DOMDocumentFragment : public DOMNode {
 public:
  using DOMNode::DOMNode;
};

class DOMNotation : public DOMNode {
 public:
  using DOMNode::DOMNode;
  virtual const char* getPublicId();
  virtual const char* getSystemId();
};

class DOMNodeList : public DOMWrapper {
 public:
  using DOMWrapper::DOMWrapper;
  virtual int getLength();
  virtual DOMNode* item(int index);
};

class DOMNamedNodeMap : public DOMWrapper {
 public:
  using DOMWrapper::DOMWrapper;
  virtual DOMNode* getNamedItem(const char* name);
  virtual DOMNode* setNamedItem(DOMNode* node);
  virtual int getLength();
  virtual DOMNode* item(int index);
  virtual DOMNode* removeNamedItem(const char* name);
};

class DOMDOMImplementation : public DOMWrapper {
 public:
  using DOMWrapper::DOMWrapper;
  virtual bool hasFeature(const char* feature, const char* version);
};

// One wrapper per handle and kind: nodes, node lists, named node maps and
// implementations are kept apart, so a list whose handle equals a node's
// gets a wrapper of its own. Lookups are by hash, not by walking a list.
class CNodeWrapperCache {
 public:
  DOMDocument* GetDocumentWrapper(QAInstance* instance);
  DOMNode* WrapNode(QAInstance* instance, intptr_t handle);
  DOMNodeList* WrapList(QAInstance* instance, intptr_t handle);
  DOMNamedNodeMap* WrapMap(QAInstance* instance, intptr_t handle);
  DOMDOMImplementation* WrapImplementation(QAInstance* instance, intptr_t handle);
  // Frees every wrapper (their handles may name other nodes later).
  void Clear();
  size_t Size() const { return nodes_.size() + lists_.size() + maps_.size() + implementations_.size(); }

 private:
  template <class T>
  using Kept = std::unordered_map<intptr_t, std::unique_ptr<T>>;
  Kept<DOMNode> nodes_;
  Kept<DOMNodeList> lists_;
  Kept<DOMNamedNodeMap> maps_;
  Kept<DOMDOMImplementation> implementations_;
};

// The one cache of the loaded add-in: made by QA_Initialize, deleted by
// QA_Shutdown or at unload. Null outside.
CNodeWrapperCache* Cache();
void CreateCache();
void DeleteCache();

}  // namespace treevane
