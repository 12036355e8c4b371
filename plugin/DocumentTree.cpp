#include "plugin/DocumentTree.h"

#include <memory>

#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"

namespace {

// The tree of a document while no document classes are installed: the
// token reader runs over the whole document, so its macros, conditionals
// and \input requests act as they will with the document classes, and
// nothing is built: the document is empty and draws no ink.
class TEmptyDocumentTree : public IDocumentTree {
 public:
  TFmtDocumentNode* GetDocumentNode() override {
    // The host services know documents by this pointer and never
    // dereference it.
    return reinterpret_cast<TFmtDocumentNode*>(this);
  }
  void SetUrl(const char* url) override { url_ = url ? url : ""; }
  CString GetUrl() const override { return url_; }
  void ReadTeX(TTexTokenSource& source) override {
    // A bound far above any document keeps a looping macro from reading
    // forever (the expansion stage bounds recursion itself).
    for (long n = 0; n < 50000000L; ++n) {
      std::unique_ptr<TTexToken> token(source.GetToken(FALSE, TRUE));
      if (!token) break;
    }
    recompose_ = 3;
  }
  void ClearSelection() override {}
  int GetRecomposeMode() override { return recompose_; }
  void SetRecomposeMode(int mode) override {
    if (mode == 0 || mode == 3 || recompose_ == 0) recompose_ = mode;
    else if (mode > recompose_) recompose_ = mode;
  }
  bool GetPageColor(COLORREF*) override { return false; }
  TFmtExtent Layout(TFmtContext_Win&) override {
    recompose_ = 0;
    return TFmtExtent{};
  }
  void Draw(TFmtContext_Win&) override {}

 private:
  CString url_;
  int recompose_ = 3;
};

std::unique_ptr<IDocumentTree> MakeEmptyTree() { return std::make_unique<TEmptyDocumentTree>(); }

DocumentTreeFactory g_factory = nullptr;

}  // namespace

void SetDocumentTreeFactory(DocumentTreeFactory factory) { g_factory = factory; }

std::unique_ptr<IDocumentTree> MakeDocumentTree() { return g_factory ? g_factory() : MakeEmptyTree(); }
