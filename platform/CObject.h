// Root class of the class library's objects, with run-time class records
// that name a class, its base and (for creatable classes) a factory.
#pragma once

#include "platform/wintypes.h"

class CObject;
class CArchive;

struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  CObject* (*m_pfnCreateObject)();  // null for classes that cannot be created by name
  const CRuntimeClass* m_pBaseClass;

  CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
 public:
  static const CRuntimeClass classCObject;

  virtual const CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;
  virtual void Serialize(CArchive& ar);

  BOOL IsKindOf(const CRuntimeClass* rtc) const { return GetRuntimeClass()->IsDerivedFrom(rtc); }

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                     \
 public:                                                \
  static const CRuntimeClass class##class_name;         \
  const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                        \
  const CRuntimeClass class_name::class##class_name = {#class_name, int(sizeof(class_name)), \
                                                       nullptr, RUNTIME_CLASS(base_class_name)}; \
  const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

// The module's class list: the record of every class that can be created
// by name joins it when its module loads and leaves it when the module is
// unloaded.
class CRuntimeClassListing {
 public:
  explicit CRuntimeClassListing(const CRuntimeClass* record);
  ~CRuntimeClassListing();
  CRuntimeClassListing(const CRuntimeClassListing&) = delete;
  CRuntimeClassListing& operator=(const CRuntimeClassListing&) = delete;

 private:
  friend const CRuntimeClass* FindRuntimeClass(const char* className);
  const CRuntimeClass* m_record;
  CRuntimeClassListing* m_next = nullptr;
};

// The listed record of the class of that name; null when none is listed.
const CRuntimeClass* FindRuntimeClass(const char* className);

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                      \
  CObject* class_name::CreateObject() { return new class_name; }                              \
  const CRuntimeClass class_name::class##class_name = {#class_name, int(sizeof(class_name)), \
                                                       class_name::CreateObject,              \
                                                       RUNTIME_CLASS(base_class_name)};       \
  const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); } \
  static CRuntimeClassListing g_listing##class_name(RUNTIME_CLASS(class_name));
