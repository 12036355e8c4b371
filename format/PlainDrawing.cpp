#include "format/PlainDrawing.h"

namespace {

// Drawing passes nest (a preview draws while the view's own pass may
// stand on the stack), so the scopes count.
int g_plainPasses = 0;

}  // namespace

TFmtPlainDrawing::TFmtPlainDrawing(bool on) : m_on(on) {
  if (m_on) ++g_plainPasses;
}

TFmtPlainDrawing::~TFmtPlainDrawing() {
  if (m_on) --g_plainPasses;
}

bool TFmtPlainDrawing::Active() { return g_plainPasses > 0; }
