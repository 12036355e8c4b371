#include "plugin/DocumentTree.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/IFmtDocument.h"
#include "core/SymbolTable.h"
#include "format/TFmtContext.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"

namespace {

// The tree of a document while no document classes are installed: the
// token reader runs over the whole document, so its macros, conditionals
// and \input requests act as they will with the document classes, and
// nothing is built: the document is empty and draws no ink. As the
// document the readers see, it keeps what IFmtDocument asks (symbols fall
// back to the global table, labels, page starts, colour, recompose mode).
class TEmptyDocumentTree : public IDocumentTree, public IFmtDocument {
 public:
  IFmtDocument* GetDocument() override { return this; }
  void SetUrl(const char* url) override { url_ = url ? url : ""; }
  CString GetUrl() const override { return url_; }
  void ReadTeX(TTexTokenSource& source) override {
    labels_.clear();
    pageStarts_.clear();
    // A bound far above any document keeps a looping macro from reading
    // forever (the expansion stage bounds recursion itself).
    for (long n = 0; n < 50000000L; ++n)
      if (!source.GetToken(FALSE, TRUE)) break;
    recompose_ = 3;
  }
  void ClearSelection() override {}
  int GetRecomposeMode() override { return recompose_; }
  int SetRecomposeMode(int mode) override {
    const int previous = recompose_;
    if (mode == 0 || mode == 3 || recompose_ == 0 || mode > recompose_) recompose_ = mode;
    return previous;
  }
  bool GetPageColor(COLORREF* colour) override {
    if (colour && pageColorSet_) *colour = pageColor_;
    return pageColorSet_;
  }
  TFmtExtent Layout(TFmtContext_Win& context) override {
    if (printLayout_ && !context.IsPrinting()) return TFmtExtent{};
    recompose_ = 0;
    return TFmtExtent{};
  }
  void Draw(TFmtContext_Win&) override {}
  TFmtNode* GetRootNode() override { return nullptr; }
  CSelection* GetSelection() override { return nullptr; }
  void SetCurrentPathAt(POINT) override {}
  TFmtNode* GetCurrentNode() override { return nullptr; }
  TFmtNode* GetCurrentLink() override { return nullptr; }
  TFmtNode* GetTitleBlock() override { return nullptr; }
  TFmtNode* FindTopNodeAt(POINT) override { return nullptr; }
  CString GetTopicUrl(Topic) override { return CString(); }
  bool GetBodyItems(TFmtNode**, TFmtNode**) override { return false; }
  void SetPrintLayout(bool printing) override { printLayout_ = printing; }

  // IFmtDocument.
  TProperty* GetSymbolProperty(const char* text, const char* key) override { return ::GetSymbolProperty(text, key); }
  const char* SetSymbolProperty(const char* text, const char* key, TProperty* value) override {
    return ::SetSymbolProperty(text, key, value);
  }
  void DefineLabel(TFmtSequenceNode*, TFmtNode*, TFmtNode*) override {}
  TFmtNode* FindLabel(const char* name) override {
    auto it = labels_.find(name ? name : "");
    return it == labels_.end() ? nullptr : it->second;
  }
  void AddPageStart(TFmtNode* breakNode) override { pageStarts_.push_back(breakNode); }
  int GetPageCount() override { return int(pageStarts_.size()); }
  TFmtNode* GetPageStartNode(int page) override {
    return page >= 1 && page <= int(pageStarts_.size()) ? pageStarts_[size_t(page - 1)] : nullptr;
  }
  void SetPageSize(int, int) override {}
  COLORREF GetPageColor(BOOL* isSet) override {
    if (isSet) *isSet = pageColorSet_;
    return pageColor_;
  }
  void SetPageColor(COLORREF color) override {
    pageColor_ = color;
    pageColorSet_ = true;
  }
  CString GetBaseUrl() override { return url_; }

 private:
  CString url_;
  int recompose_ = 3;
  bool printLayout_ = false;
  COLORREF pageColor_ = 0xFFFFFF;
  bool pageColorSet_ = false;
  std::map<std::string, TFmtNode*> labels_;
  std::vector<TFmtNode*> pageStarts_;
};

std::unique_ptr<IDocumentTree> MakeEmptyTree() { return std::make_unique<TEmptyDocumentTree>(); }

DocumentTreeFactory g_factory = nullptr;

}  // namespace

void SetDocumentTreeFactory(DocumentTreeFactory factory) { g_factory = factory; }

std::unique_ptr<IDocumentTree> MakeDocumentTree() { return g_factory ? g_factory() : MakeEmptyTree(); }
