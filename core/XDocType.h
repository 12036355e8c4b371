// Document type, entity and entity reference. No document of this system
// attaches a document type, so entity references resolve to no entity;
// the classes answer the DOM nonetheless.
#pragma once

#include <memory>

#include "core/XNode.h"
#include "core/XNodeList.h"

class XDocType : public XNode {
  DECLARE_XTYPE(XDocType)
 public:
  XDocType();
  // Also registers the class record under the name.
  explicit XDocType(const char* name);
  // Copies the name; the copy gets new empty maps.
  XDocType(const XDocType& source);

  XObject* Clone() const override;
  XDomInterface* GetInterface() { return &m_interface; }

  const char* getName() { return getNodeName(); }
  XNamedNodeMap* getEntities() { return m_entities.get(); }
  XNamedNodeMap* getNotations() { return m_notations.get(); }

  const char* NodeNameImpl() override { return m_name; }
  void SetNodeName(const char* name) override;
  XNodeList* ChildNodesImpl() override { return XNodeList::SharedEmpty(); }

 private:
  XDomInterface m_interface;
  const char* m_name = nullptr;
  std::unique_ptr<XNamedNodeMap> m_entities = std::make_unique<XNamedNodeMap>();
  std::unique_ptr<XNamedNodeMap> m_notations = std::make_unique<XNamedNodeMap>();
};

class XEntity : public XNode {
  DECLARE_XTYPE(XEntity)
 public:
  XEntity();
  explicit XEntity(const char* name);
  XEntity(const XEntity& source);

  XObject* Clone() const override;
  XDomInterface* GetInterface() { return &m_interface; }

  const char* getPublicId() const { return m_publicId; }
  const char* getSystemId() const { return m_systemId; }
  const char* getNotationName() const { return m_notationName; }

  const char* NodeNameImpl() override { return m_name; }
  void SetNodeName(const char* name) override;
  XDomNode* ParentNodeImpl() override { return nullptr; }
  XNodeList* ChildNodesImpl() override { return XNodeList::SharedEmpty(); }

 private:
  XDomInterface m_interface;
  const char* m_name = nullptr;
  const char* m_publicId = nullptr;
  const char* m_systemId = nullptr;
  const char* m_notationName = nullptr;
};

class XEntityRef : public XNode {
  DECLARE_XTYPE(XEntityRef)
 public:
  XEntityRef();
  explicit XEntityRef(const char* name);
  // Copies the name only.
  XEntityRef(const XEntityRef& source);

  XObject* Clone() const override;
  XDomInterface* GetInterface() { return &m_interface; }

  const char* NodeNameImpl() override { return m_name; }
  void SetNodeName(const char* name) override;
  // The child nodes of the referenced entity: found once through the owner
  // document's document type, then kept.
  XNodeList* ChildNodesImpl() override;

 private:
  QVDomNode* ResolveEntity();

  XDomInterface m_interface;
  const char* m_name = nullptr;
  QVDomNode* m_entity = nullptr;
};
