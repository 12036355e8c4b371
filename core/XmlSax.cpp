/*
 * Keeps attribute records in the order they were added, finds them by position or name, and gives
 * the separate TAttList its deep copy. The text getters go through At or Named, so a miss is null,
 * while an empty text is a non-null empty string.
 */
#include "core/XmlSax.h"

#include <cstring>

IMPLEMENT_DYNCREATE(TAttribute, CObject)
IMPLEMENT_DYNCREATE(TAttList, CObject)

void TAttributeListImpl::AddAttribute(const char* name, const char* type, const char* value) {
  // Each record has its own allocation, so pointers from the getters survive growth of the vector,
  // until Clear.
  m_attributes.push_back(std::make_unique<TSaxAttribute>(TSaxAttribute{name, type, value}));
}

const TSaxAttribute* TAttributeListImpl::At(int index) const {
  // With two attributes, 0 and 1 pass; -1 and 2 give null.
  return index >= 0 && index < int(m_attributes.size()) ? m_attributes[size_t(index)].get() : nullptr;
}

const TSaxAttribute* TAttributeListImpl::Named(const char* name) const {
  if (!name) return nullptr;
  for (const auto& a : m_attributes)
    if (strcmp(a->name, name) == 0) return a.get();
  return nullptr;
}

const char* TAttributeListImpl::getName(int index) {
  const TSaxAttribute* a = At(index);
  return a ? a->name.c_str() : nullptr;
}

const char* TAttributeListImpl::getType(int index) {
  const TSaxAttribute* a = At(index);
  return a ? a->type.c_str() : nullptr;
}

const char* TAttributeListImpl::getValue(int index) {
  const TSaxAttribute* a = At(index);
  return a ? a->value.c_str() : nullptr;
}

const char* TAttributeListImpl::getType(const char* name) {
  const TSaxAttribute* a = Named(name);
  return a ? a->type.c_str() : nullptr;
}

const char* TAttributeListImpl::getValue(const char* name) {
  const TSaxAttribute* a = Named(name);
  return a ? a->value.c_str() : nullptr;
}

TAttList::TAttList(const TAttList& other) { *this = other; }

TAttList& TAttList::operator=(const TAttList& other) {
  // Without this test, self-assignment would clear the items before cloning them.
  if (this == &other) return *this;
  m_items.clear();
  for (const auto& item : other.m_items) m_items.push_back(item->Clone());
  return *this;
}
