// The "_TEXFONTINDEX" property of a symbol name: where its glyph lies in the
// selected symbol-font set.
#pragma once

#include <cstdint>

#include "core/Property.h"

class TFontIndexProperty : public TProperty {
  DECLARE_DYNCREATE(TFontIndexProperty)
 public:
  TFontIndexProperty() = default;
  TFontIndexProperty(int slot, int code) : m_slot(slot), m_code(code) {}
  TProperty* Clone() const override { return new TFontIndexProperty(*this); }

  int32_t m_slot = 0;  // font slot 0-12 of the font table
  int32_t m_code = 0;  // character code 1-255
};
