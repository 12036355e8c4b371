/*
 * Parses, lays out, draws and writes a video clip, with an alternative shown in its place until a
 * player is ready. The base node holds the arguments and the request; TFmtVideoNode adds the
 * player window. ComputeExtent stores the document and view, then asks for the file through
 * RequestFile; the arrival ends in OnFileArrived, which opens the player or marks the clip failed,
 * and Draw moves the player over the node's box. The flags kMayRequest and kAwaitedOrFailed carry
 * the state: both set means awaited, the second alone means failed.
 */
#include "interactive/TFmtVideoNode.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/IFmtDocument.h"
#include "core/TUrlRequest.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/ContextMenuInfo.h"
#include "format/FormatterSettings.h"
#include "format/Primitives.h"
#include "format/RuntimeValues.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtSequenceNode.h"
#include "interactive/MediaPlayers.h"
#include "platform/CDC.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_XTYPE(TFmtVideoNode_PI)
IMPLEMENT_XTYPE(TFmtVideoNode)

class TVideoFileRequest : public TUrlRequest {
 public:
  explicit TVideoFileRequest(TFmtVideoNode_PI* owner) : m_owner(owner) {}
  void OnFileArrived(const char* localFile, void* context) override {
    // The base class goes first, because the node's handler reads the request's local file again
    // in DetectType.
    TUrlRequest::OnFileArrived(localFile, context);
    m_owner->OnFileArrived(localFile, context);
  }

 private:
  TFmtVideoNode_PI* m_owner;
};

namespace {

constexpr UINT kMsgEmptyVideoFileName = 25037;

void Append(CString& text, int& column, const char* piece) {
  text += piece;
  column += int(std::strlen(piece));
}

CString TrimmedText(TFmtNode* node) {
  CString text;
  if (node) node->GetText(text);
  text.Trim();
  return text;
}

// Optional white space and sign, then the leading digits; no digits give 0.
int LeadingInteger(const CString& text) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long value = 0;
  // The cap of 1073741824 keeps both the running product and the final int from overflowing:
  // 99999999999 gives the cap, and " -12px" gives -12.
  for (; *p >= '0' && *p <= '9'; ++p) value = std::min<long long>(value * 10 + (*p - '0'), 1LL << 30);
  return int(negative ? -value : value);
}

// \includevideo and \includevideo*, which differs only in what it writes.
TFmtNode* ParseVideo(TFmtControlSequenceNode* command, TTexTokenSource* source) {
  TFmtNodePtr<TFmtVideoNode> node(new TFmtVideoNode);
  const char* name = command ? command->GetName() : nullptr;
  node->SetStarred(name && name[0] && name[std::strlen(name) - 1] == '*');
  return node->Parse(source) ? node.release() : nullptr;
}

}  // namespace

// ----- TFmtVideoNode_PI -----

void TFmtVideoNode_PI::RegisterType(XType& t) {
  t.Describe({"TFmtVideoNode_PI", "#video", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtVideoNode_PI>, &xdom::ToOwnInterface<TFmtVideoNode_PI>,
              &xdom::FromOwnInterface});
}

TFmtVideoNode_PI::TFmtVideoNode_PI() : m_request(std::make_unique<TVideoFileRequest>(this)) {
  SetAlternative(new TFmtCompoundNode);
}

// The copy gets a request that reports to itself, and no player. The awaited state is dropped, so
// its next layout asks again, while a failed state is kept. kAutoStarted is not in the mask, so a
// copy that starts itself does so once more.
TFmtVideoNode_PI::TFmtVideoNode_PI(const TFmtVideoNode_PI& source)
    : TFmtEltNode(source),
      m_request(std::make_unique<TVideoFileRequest>(this)),
      m_videoType(source.m_videoType),
      m_flags(BYTE(source.m_flags & (kMayRequest | kStarred | kAwaitedOrFailed | kExplicitSize |
                                     kStartsItself))),
      m_explicitWidth(source.m_explicitWidth),
      m_explicitHeight(source.m_explicitHeight),
      m_fileName(source.m_fileName) {
  m_request->SetSourceUrl(source.m_request->GetSourceUrl());
  // A file that was only awaited is asked for again by the copy.
  if (!(source.m_flags & kAwaitedOrFailed) || (source.m_flags & kMayRequest)) m_flags &= BYTE(~kAwaitedOrFailed);
  if (source.m_widthArgument) ReplaceOwnedChild(m_widthArgument, source.m_widthArgument->Duplicate());
  if (source.m_heightArgument) ReplaceOwnedChild(m_heightArgument, source.m_heightArgument->Duplicate());
  SetAlternative(source.m_alternative ? source.m_alternative->Duplicate() : new TFmtCompoundNode);
}

TFmtVideoNode_PI::~TFmtVideoNode_PI() {
  ReplaceOwnedChild(m_widthArgument, static_cast<TFmtNode*>(nullptr));
  ReplaceOwnedChild(m_heightArgument, static_cast<TFmtNode*>(nullptr));
  ReplaceOwnedChild(m_alternative, static_cast<TFmtNode*>(nullptr));
}

XObject* TFmtVideoNode_PI::Clone() const { return new TFmtVideoNode_PI(*this); }
TFmtVideoNode_PI* TFmtVideoNode_PI::Duplicate() { return static_cast<TFmtVideoNode_PI*>(Clone()); }

void TFmtVideoNode_PI::SetAlternative(TFmtNode* node) { ReplaceOwnedChild(m_alternative, node); }

int TFmtVideoNode_PI::DetectVideoType(const char* name) {
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  // A slash after the last dot means the dot belongs to a folder: clips.avi/readme is kOther. The
  // comparison below ignores case, so A.AVI is kAvi.
  if (!dot || std::strchr(dot, '/')) return kOther;
  if (strcasecmp(dot, ".avi") == 0) return kAvi;
  if (strcasecmp(dot, ".mpg") == 0) return kMpeg;
  if (strcasecmp(dot, ".mov") == 0) return kMov;
  return kOther;
}

void TFmtVideoNode_PI::DetectType() {
  // A download may be kept under a name of its own: the document's name
  // for the file tells the type then.
  const CString& local = m_request->GetLocalFile();
  m_videoType = local.IsEmpty() ? kOther : DetectVideoType(local);
  if (m_videoType == kOther) m_videoType = DetectVideoType(m_fileName);
}

CString& TFmtVideoNode_PI::GetDescription(CString& text) {
  text = "image";
  return text;
}

TFmtNode* TFmtVideoNode_PI::NextChild(TFmtNode* after) {
  auto shown = [](TFmtNode* n) { return n && !n->IsEmpty() ? n : nullptr; };
  return ChildAfter({shown(m_widthArgument), shown(m_heightArgument)}, after);
}

TFmtNode* TFmtVideoNode_PI::PreviousChild(TFmtNode* after) {
  auto shown = [](TFmtNode* n) { return n && !n->IsEmpty() ? n : nullptr; };
  // The reversed list lets the forward helper walk backwards.
  return ChildAfter({shown(m_heightArgument), shown(m_widthArgument)}, after);
}

// Reads the optional width and height, the start argument, the alternative and the file name, in
// that order, which WriteLaTeX must match.
TFmtNode* TFmtVideoNode_PI::Parse(TTexTokenSource* source) {
  if (source) m_request->SetSourceUrl(source->GetSourceUrl());
  ReplaceOwnedChild(m_widthArgument, ReadOptionalArgument(source, TRUE));
  ReplaceOwnedChild(m_heightArgument, m_widthArgument ? ReadOptionalArgument(source, TRUE) : nullptr);
  m_flags &= BYTE(~(kExplicitSize | kStartsItself));
  if (m_widthArgument && m_heightArgument) {
    m_explicitWidth = LeadingInteger(TrimmedText(m_widthArgument));
    m_explicitHeight = LeadingInteger(TrimmedText(m_heightArgument));
    // The size counts only when both numbers are given and neither is negative: [320][240] sets
    // 320 by 240, while [320] alone leaves the clip's own size.
    if (m_explicitWidth >= 0 && m_explicitHeight >= 0) m_flags |= kExplicitSize;
  }
  {
    TFmtNodePtr<> start(ReadArgument(source, TRUE));
    const CString text = TrimmedText(start.get());
    // Only the first letter decides, so true and T both start the clip and an empty argument does
    // not.
    if (!text.IsEmpty() && (text[0] == 't' || text[0] == 'T')) m_flags |= kStartsItself;
  }
  {
    // The alternative is text shown in a box, read as text inside a
    // formula too, as the default one is.
    const BOOL math = source->IsMath();
    source->SetMath(FALSE);
    TFmtNodePtr<> alternative;
    try {
      alternative.reset(ReadArgument(source, TRUE));
    } catch (...) {
      // The mode is restored on the failing path too, or the source would go on reading a formula
      // as text.
      source->SetMath(math);
      throw;
    }
    source->SetMath(math);
    // An alternative without text of its own (a picture, another clip)
    // is kept as well: only an empty one gives way to the default.
    CString text;
    if (alternative) alternative->GetText(text);
    auto* list = CheckedCast<TFmtCompoundNode>(alternative.get());
    if (!text.IsEmpty() || (alternative && !(list && list->IsEmpty()))) {
      SetAlternative(alternative.release());
    } else {
      TFmtNodePtr<> fallback(new TFmtCompoundNode);
      TTexTokenSource alt("ALTTEX", kDefaultAlternative);
      alt.SetDocument(source->GetDocument());
      fallback->Parse(&alt);
      SetAlternative(fallback.release());
    }
  }
  m_fileName = ReadFileNameArgument(source, kMsgEmptyVideoFileName);
  // A player for the earlier file must go. DetectType follows the reading of the file name because
  // it falls back on it.
  ClosePlayer();
  DetectType();
  return this;
}

void TFmtVideoNode_PI::WriteLaTeX(CString& text, int& column) {
  Append(text, column, (m_flags & kStarred) ? "\\includevideo*" : "\\includevideo");
  if (m_widthArgument && m_heightArgument) {
    Append(text, column, "[");
    m_widthArgument->WriteLaTeX(text, column);
    Append(text, column, "][");
    m_heightArgument->WriteLaTeX(text, column);
    Append(text, column, "]");
  }
  Append(text, column, (m_flags & kStartsItself) ? "{t}" : "{f}");
  Append(text, column, "{");
  if (m_alternative) m_alternative->WriteLaTeX(text, column);
  Append(text, column, "}{");
  Append(text, column, FileNameArgumentText(m_fileName));
  Append(text, column, "}");
}

// ----- TFmtVideoNode -----

void TFmtVideoNode::RegisterType(XType& t) {
  t.Describe({"TFmtVideoNode", "video", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtVideoNode_PI::classType,
              &XType::CreateObject<TFmtVideoNode>, &xdom::ToOwnInterface<TFmtVideoNode>, &xdom::FromOwnInterface});
}

TFmtVideoNode::TFmtVideoNode() = default;

TFmtVideoNode::TFmtVideoNode(const TFmtVideoNode& source) : TFmtVideoNode_PI(source) {}

TFmtVideoNode::~TFmtVideoNode() { DiscardPlayer(); }

XObject* TFmtVideoNode::Clone() const { return new TFmtVideoNode(*this); }
TFmtVideoNode* TFmtVideoNode::Duplicate() { return static_cast<TFmtVideoNode*>(Clone()); }

// A player can exist before its file is open, so m_ready is tested as well; without a ready clip
// the answer is 0.
int TFmtVideoNode::Play() { return m_player && m_ready ? m_player->Play() : 0; }
int TFmtVideoNode::Pause() { return m_player && m_ready ? m_player->Pause() : 0; }
int TFmtVideoNode::Stop() { return m_player && m_ready ? m_player->SeekToStart() : 0; }

void TFmtVideoNode::ClosePlayer() {
  // The stored document is called only while the node still belongs to it, since the pointer dates
  // from the last layout and the node may have moved.
  if (m_player && m_document && DocumentOfNode(this) == m_document) m_document->UnregisterMediaNode(this);
  m_player.reset();
  m_ready = false;
}

// Used by the destructor: unlike ClosePlayer, it does not touch m_document.
void TFmtVideoNode::DiscardPlayer() {
  m_player.reset();
  m_ready = false;
}

BOOL TFmtVideoNode::GetContextMenu(CContextMenuInfo* menu) {
  return m_ready && m_player && menu && menu->LoadMenu(kVideoMenu);
}

void TFmtVideoNode::RequestFile() {
  // Does nothing while the file is awaited, after a failure, with a player open, or before a
  // layout has set the document.
  if ((m_flags & kAwaitedOrFailed) || !(m_flags & kMayRequest) || m_player || !m_document) return;
  m_files = m_document->GetMediaFiles();
  // A file already here goes straight to the handler. This is how a clip that arrived without a
  // view is tried again at a later layout.
  if (m_request->HasArrived())
    OnFileArrived(m_request->GetLocalFile(), nullptr);
  else
    m_request->Request(m_fileName, m_document, nullptr);
  // Request may have called the handler before returning; only if the file neither arrived nor
  // failed is the clip marked as awaited, which keeps later layouts from asking again.
  if (!(m_flags & kAwaitedOrFailed) && !m_request->HasArrived()) m_flags |= kAwaitedOrFailed;
}

void TFmtVideoNode::OnFileArrived(const char* localFile, void*) {
  if (!localFile || !*localFile) return;
  // Read before the flags change. It is false when the file arrives during RequestFile, where the
  // running layout picks up the size itself and needs no recompose.
  const bool awaited = m_flags & kAwaitedOrFailed;
  m_flags = BYTE((m_flags & ~kAwaitedOrFailed) | kMayRequest);
  ClosePlayer();
  DetectType();
  // The player window is a child of the view; without a view (a print
  // layout, a document not shown) the clip waits for one.
  CWnd* parent = m_view && ::IsWindow(m_view) ? CWnd::FromHandle(m_view) : nullptr;
  // Other types get no player, so they end as failed and show the alternative.
  if (m_videoType == kAvi && parent) {
    auto window = std::make_unique<CMciVideoWindow>();
    if (window->Create(RECT{0, 0, 100, 100}, parent)) {
      m_player = std::move(window);
      if (m_document) m_document->RegisterMediaNode(this);
    }
  }
  const CString file(localFile);
  RECT r{};
  // The window's rectangle is read after Open, in the same callback, and gives the clip's own
  // size: 10,20 to 330,260 makes 320 by 240.
  if (m_player && OpenDocumentMediaFile(m_files.lock(), file, m_fileName,
                                       [&] { return m_player->Open(file) && m_player->GetWindowRect(&r); })) {
    m_clipWidth = r.right - r.left;
    m_clipHeight = r.bottom - r.top;
    m_ready = true;
  } else {
    ClosePlayer();
    // An AVI without a view is not marked as failed, so a layout with a window can try again.
    if (m_videoType != kAvi || parent) m_flags = BYTE((m_flags & ~kMayRequest) | kAwaitedOrFailed);
  }
  // A clip that was awaited changes the node's size: the view is laid out
  // again and repainted.
  if (awaited && m_ready && m_document && m_view && ::IsWindow(m_view)) {
    m_document->SetRecomposeMode(3);
    ::InvalidateRect(m_view, nullptr, TRUE);
  }
}

TFmtExtent* TFmtVideoNode::ComputeExtent(TFmtContext* context) {
  TFmtExtent& extent = GetExtent();
  extent.Set(0, 0, 0);
  if (!context) return &extent;
  m_document = context->GetDocument();
  const bool printing = context->IsPrinting();
  if (!printing) {
    if (CWnd* window = context->GetViewWindow()) m_view = window->GetSafeHwnd();
    // A print layout neither fetches nor plays.
    if (!m_player) RequestFile();
  }
  // Tested after RequestFile, which may have opened the player at once.
  if (m_ready) {
    const bool explicitSize = m_flags & kExplicitSize;
    SIZE size{explicitSize ? m_explicitWidth : m_clipWidth, explicitSize ? m_explicitHeight : m_clipHeight};
    // SetFrame takes device pixels, so it comes before the conversion to logical units.
    if (explicitSize && m_player && !printing) m_player->SetFrame(RECT{0, 0, size.cx, size.cy}, nullptr);
    context->DPtoLPSize(&size);
    m_width = std::abs(int(size.cx));
    m_height = std::abs(int(size.cy));
  } else if (m_alternative) {
    m_alternative->SetPosition(GetX(), GetY());
    const TFmtExtent* alt = m_alternative->ComputeExtent(context);
    m_width = alt ? alt->width : 0;
    m_height = alt ? alt->height : 0;
  }
  extent.Set(m_height, 0, m_width);
  return &extent;
}

void TFmtVideoNode::Draw(TFmtContext* context) {
  if (!context) return;
  CDC* dc = context->GetDC();
  if (!dc || !dc->GetSafeHdc()) return;
  DrawBackground(context);
  const bool printing = context->IsPrinting();
  if (!printing)
    if (CWnd* window = context->GetViewWindow()) m_view = window->GetSafeHwnd();
  if ((m_flags & kAwaitedOrFailed) || !m_ready || !m_player) {
    if (m_alternative) {
      m_alternative->SetPosition(GetX(), GetY());
      m_alternative->Draw(context);
    }
    return;
  }
  if (printing) {
    // The player shows on the screen only: the printed page gets its box.
    const RECT r{GetX(), GetY() + GetExtent().height, GetX() + GetExtent().width, GetY()};
    // Logical y grows upwards from the node's position: at 100,200 with a 300 by 150 extent the
    // box is left 100, top 350, right 400, bottom 200.
    context->FillSolidRect(r, RGB(0, 0, 0));
    return;
  }
  POINT at{GetX(), GetY()};
  SIZE box{GetExtent().width, GetExtent().height};
  context->LPtoDP(&at, 1);
  context->LPtoDPSize(&box);
  const int width = std::abs(int(box.cx)), height = std::abs(int(box.cy));
  // The converted point is the bottom left corner and device y grows downwards, so the top is at.y
  // minus the height: 400 and 240 give 160.
  m_player->MoveWindow(at.x, at.y - height, width, height, TRUE);
  m_player->ShowWindow(SW_SHOW);
  m_player->Invalidate(TRUE);
  m_player->UpdateWindow();
  // The flag makes this happen once, not at each repaint. With the setting off the flag stays
  // clear, so the clip can still start at a later draw.
  if (!(m_flags & kAutoStarted) && (m_flags & kStartsItself) && GetEnableVideoAutoPlay()) {
    m_player->Play();
    m_flags |= kAutoStarted;
  }
}

void RegisterVideoClasses() { RegisterTypes({&TFmtVideoNode_PI::classType, &TFmtVideoNode::classType}); }

void RegisterVideoPrimitives() {
  RegisterPrimitive("includevideo", &ParseVideo);
  // Both names share one parser, which tells them apart by the trailing star.
  RegisterPrimitive("includevideo*", &ParseVideo);
}
