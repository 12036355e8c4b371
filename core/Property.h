// Values of the properties of interned names. The symbol table owns them:
// a value is deleted when replaced, removed, or when its table goes. A
// value is read through the class that stored it.
#pragma once

#include "core/ObLists.h"
#include "platform/CObject.h"

class XObject;
class XType;

class TProperty : public CObject {
  DECLARE_DYNCREATE(TProperty)
 public:
  TProperty() = default;
  TProperty(const TProperty&) = default;
  ~TProperty() override = default;

  virtual TProperty* Clone() const;
  // True for values that hold a document node, which the symbol table
  // releases before the other values of a name (TNodeProperty only).
  virtual BOOL IsOwned() const;
};

class TBooleanProperty : public TProperty {
  DECLARE_DYNCREATE(TBooleanProperty)
 public:
  explicit TBooleanProperty(BOOL flag = TRUE) : m_flag(flag ? 1 : 0) {}
  TProperty* Clone() const override { return new TBooleanProperty(*this); }
  int m_flag;
};

class TColorProperty : public TProperty {
  DECLARE_DYNCREATE(TColorProperty)
 public:
  explicit TColorProperty(COLORREF color = 0) : m_color(color) {}
  TProperty* Clone() const override { return new TColorProperty(*this); }
  COLORREF m_color;
};

// A routine kept under a name; its users know its real signature and cast.
typedef void (*TPropertyFunction)();

class TFunctionProperty : public TProperty {
  DECLARE_DYNCREATE(TFunctionProperty)
 public:
  explicit TFunctionProperty(TPropertyFunction function = nullptr) : m_function(function) {}
  TProperty* Clone() const override { return new TFunctionProperty(*this); }
  TPropertyFunction m_function;
};

class TIntegerProperty : public TProperty {
  DECLARE_DYNCREATE(TIntegerProperty)
 public:
  explicit TIntegerProperty(int value = 0) : m_value(value) {}
  TProperty* Clone() const override { return new TIntegerProperty(*this); }
  int32_t m_value;
};

// A document node, owned (deleted with the property) or merely referred to.
class TNodeProperty : public TProperty {
  DECLARE_DYNCREATE(TNodeProperty)
 public:
  explicit TNodeProperty(XObject* node = nullptr, BOOL owned = TRUE) : m_node(node), m_owned(owned ? 1 : 0) {}
  // A copy owns a copy of an owned node and shares an unowned one.
  TNodeProperty(const TNodeProperty& other);
  TNodeProperty& operator=(const TNodeProperty&) = delete;
  ~TNodeProperty() override;

  TProperty* Clone() const override { return new TNodeProperty(*this); }
  BOOL IsOwned() const override { return TRUE; }
  // Deletes the current node when owned, then stores the new one. Passing
  // the node already held keeps it (and only takes the new flag).
  void SetNode(XObject* node, BOOL owned);

  XObject* m_node;
  int m_owned;
};

// A text pointer, normally interned; never freed by the property.
class TStringProperty : public TProperty {
  DECLARE_DYNCREATE(TStringProperty)
 public:
  explicit TStringProperty(const char* text = nullptr) : m_text(text) {}
  TStringProperty(const TStringProperty&) = default;
  ~TStringProperty() override { m_text = nullptr; }
  TProperty* Clone() const override { return new TStringProperty(*this); }
  const char* m_text;
};

class TVersionProperty : public TProperty {
  DECLARE_DYNCREATE(TVersionProperty)
 public:
  explicit TVersionProperty(int major = 1, int minor = 0) : m_major(major), m_minor(minor) {}
  TProperty* Clone() const override { return new TVersionProperty(*this); }
  int32_t m_major;
  int32_t m_minor;
};

// The class records registered under a name (the "XType" property). The
// records are static; the list is the property's own.
class TXTypeListProperty : public TProperty {
  DECLARE_DYNAMIC(TXTypeListProperty)
 public:
  explicit TXTypeListProperty(const char* name) : m_name(name) {}
  TXTypeListProperty(const TXTypeListProperty&) = delete;

  // First record (resets the list's cursor); the next ones come from
  // m_types.Next().
  XType* First() { return static_cast<XType*>(m_types.First()); }
  void Add(XType* type) { m_types.AddTail(type); }

  const char* m_name;
  XPtrList m_types;
};

// A saved property value, restored when a group ends. The capsule does not
// delete its saved value: whoever restores it takes the clone over.
class TPropertyCapsule : public CObject {
  DECLARE_DYNCREATE(TPropertyCapsule)
 public:
  TPropertyCapsule() = default;
  TPropertyCapsule(const char* symbol, const char* key, const TProperty* current)
      : m_saved(current ? current->Clone() : nullptr), m_key(key), m_symbol(symbol) {}

  TProperty* m_saved = nullptr;
  const char* m_key = nullptr;
  const char* m_symbol = nullptr;
};
