/*
 * Embeds a sound that takes no space on the page. Parsing stores the file name; the first layout
 * that is not for print asks the URL request for the file, and its arrival creates, registers,
 * opens and perhaps starts a player. The flags steer this path: kMayRequest and kFailed decide
 * whether a layout may ask, kAutoStarted keeps a node from starting by itself twice. A player
 * stays in the document's media list from just before it is opened until ClosePlayer.
 */
#include "interactive/TFmtAudioNode.h"

#include <strings.h>

#include <cstring>

#include "core/IFmtDocument.h"
#include "core/TUrlRequest.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/FormatterSettings.h"
#include "format/Primitives.h"
#include "format/RuntimeValues.h"
#include "format/TFmtContext.h"
#include "format/TFmtSequenceNode.h"
#include "interactive/MediaPlayers.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_XTYPE(TFmtAudioNode_PI)
IMPLEMENT_XTYPE(TFmtAudioNode)

// The node's URL request: the arrival goes to the node.
class TAudioFileRequest : public TUrlRequest {
 public:
  // The node owns the request through m_request, so the pointer back to it is plain and not
  // owning.
  explicit TAudioFileRequest(TFmtAudioNode_PI* owner) : m_owner(owner) {}
  void OnFileArrived(const char* localFile, void* context) override {
    // The base class records the arrival first, because the node's handler reads the local file
    // name back from the request in DetectType.
    TUrlRequest::OnFileArrived(localFile, context);
    m_owner->OnFileArrived(localFile, context);
  }

 private:
  TFmtAudioNode_PI* m_owner;
};

namespace {

constexpr UINT kMsgEmptyAudioFileName = 25031;
const char* const kAudioTypes[] = {"wav", "midi", "other"};

bool IsName(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

TFmtNode* ParseAudio(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<TFmtAudioNode> node(new TFmtAudioNode);
  // The smart pointer deletes the node if Parse answers null; otherwise ownership passes to the
  // caller.
  return node->Parse(source) ? node.release() : nullptr;
}

}  // namespace

// ----- TFmtAudioNode_PI -----

void TFmtAudioNode_PI::RegisterType(XType& t) {
  t.Describe({"TFmtAudioNode_PI", "#audio", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtAudioNode_PI>, &xdom::ToOwnInterface<TFmtAudioNode_PI>,
              &xdom::FromOwnInterface});
}

TFmtAudioNode_PI::TFmtAudioNode_PI() : m_request(std::make_unique<TAudioFileRequest>(this)) {}

// A copy asks for its file afresh: a new request, autoplay not yet started.
TFmtAudioNode_PI::TFmtAudioNode_PI(const TFmtAudioNode_PI& source)
    : TFmtEltNode(source),
      m_request(std::make_unique<TAudioFileRequest>(this)),
      m_audioType(source.m_audioType),
      m_flags(BYTE((source.m_flags & (kMayRequest | kFailed)) | kAutoplay)),
      m_fileName(source.m_fileName) {
  m_request->SetSourceUrl(source.m_request->GetSourceUrl());
}

// Defined here because the header only declares TAudioFileRequest, and unique_ptr needs the
// complete type to delete it.
TFmtAudioNode_PI::~TFmtAudioNode_PI() = default;

XObject* TFmtAudioNode_PI::Clone() const { return new TFmtAudioNode_PI(*this); }
TFmtAudioNode_PI* TFmtAudioNode_PI::Duplicate() { return static_cast<TFmtAudioNode_PI*>(Clone()); }

int TFmtAudioNode_PI::DetectAudioType(const char* name) {
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  // A dot before the last slash belongs to a directory: "a.b/tune" has no extension and is kOther,
  // while "a.b/tune.WAV" is kWav, as case is ignored.
  if (dot && std::strchr(dot, '/')) dot = nullptr;
  if (!dot) return kOther;
  if (strcasecmp(dot, ".wav") == 0) return kWav;
  if (strcasecmp(dot, ".midi") == 0) return kMidi;
  return kOther;
}

void TFmtAudioNode_PI::DetectType() {
  // A download may be kept under a name of its own: the document's name
  // for the file tells the type then.
  const CString& local = m_request->GetLocalFile();
  m_audioType = local.IsEmpty() ? kOther : DetectAudioType(local);
  // A local file "x1.tmp" for the document's "bell.wav" gives kOther first and then kWav. A local
  // name with a known extension wins over the document's name.
  if (m_audioType == kOther) m_audioType = DetectAudioType(m_fileName);
}

CString& TFmtAudioNode_PI::GetDescription(CString& text) {
  text = "audio";
  return text;
}

TFmtNode* TFmtAudioNode_PI::Parse(TTexTokenSource* source) {
  if (source) m_request->SetSourceUrl(source->GetSourceUrl());
  m_fileName = ReadFileNameArgument(source, kMsgEmptyAudioFileName);
  // The player belongs to the previous file, so it goes before the type is worked out again.
  ClosePlayer();
  DetectType();
  return this;
}

void TFmtAudioNode_PI::WriteLaTeX(CString& text, int& column) {
  const char* name = FileNameArgumentText(m_fileName);
  text += "\\includeaudio{";
  text += name;
  text += "}";
  // The 15 columns are the 14 characters of "\includeaudio{" and the closing brace.
  column += 15 + int(std::strlen(name));
}

const char* TFmtAudioNode_PI::GetAttributeValue(const char* name) {
  // kNoType is 3, outside the table, and reads as an empty string.
  if (IsName(name, "audio-type")) return m_audioType >= 0 && m_audioType < 3 ? kAudioTypes[m_audioType] : "";
  if (IsName(name, "autoplay")) return (m_flags & kAutoplay) ? "true" : "false";
  if (IsName(name, "filename")) return m_fileName;
  return TFmtEltNode::GetAttributeValue(name);
}

void TFmtAudioNode_PI::SetAttributeValue(const char* name, const char* value) {
  if (IsName(name, "audio-type")) {
    // A value not in the table leaves kNoType. The type set here lasts until DetectType next runs,
    // at a parse or an arrival.
    m_audioType = kNoType;
    for (int i = 0; i < 3; ++i)
      if (IsName(value, kAudioTypes[i])) m_audioType = i;
    return;
  }
  TFmtEltNode::SetAttributeValue(name, value);
}

void TFmtAudioNode_PI::FillAttributeList() {
  TFmtEltNode::FillAttributeList();
  XDocument* document = OwnerDocumentImpl();
  if (!document) return;
  for (const char* name : {"audio-type", "autoplay", "filename"}) AddAttributeNode(document->createAttribute(name));
}

// ----- TFmtAudioNode -----

void TFmtAudioNode::RegisterType(XType& t) {
  t.Describe({"TFmtAudioNode", "audio", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtAudioNode_PI::classType,
              &XType::CreateObject<TFmtAudioNode>, &xdom::ToOwnInterface<TFmtAudioNode>, &xdom::FromOwnInterface});
}

TFmtAudioNode::TFmtAudioNode() = default;

TFmtAudioNode::TFmtAudioNode(const TFmtAudioNode& source) : TFmtAudioNode_PI(source) {}

TFmtAudioNode::~TFmtAudioNode() {
  // The document may be gone: the player goes without touching its list,
  // which compares only addresses of nodes it no longer finds in its tree.
  DiscardPlayer();
}

XObject* TFmtAudioNode::Clone() const { return new TFmtAudioNode(*this); }
TFmtAudioNode* TFmtAudioNode::Duplicate() { return static_cast<TFmtAudioNode*>(Clone()); }

// m_ready becomes true only after a successful open, so the three play operations answer 0 until
// then.
int TFmtAudioNode::Play() { return m_player && m_ready ? m_player->TogglePlay() : 0; }
int TFmtAudioNode::Pause() { return m_player && m_ready ? m_player->Pause() : 0; }
int TFmtAudioNode::Stop() { return m_player && m_ready ? m_player->Stop() : 0; }

void TFmtAudioNode::ClosePlayer() {
  // m_document is a plain pointer from the last layout, so it is used only after the node's
  // current document proves to be the same one. Leaving the list comes before the player is
  // deleted.
  if (m_player && m_document && DocumentOfNode(this) == m_document) m_document->UnregisterMediaNode(this);
  m_player.reset();
}

void TFmtAudioNode::DiscardPlayer() {
  m_player.reset();
  m_ready = false;
}

TFmtExtent* TFmtAudioNode::ComputeExtent(TFmtContext* context) {
  TFmtExtent& extent = GetExtent();
  extent.Set(0, 0, 0);
  if (context) {
    m_document = context->GetDocument();
    // A print layout neither fetches nor plays.
    if (!m_player && !context->IsPrinting()) RequestFile(context->GetViewWindow());
  }
  SetFlag(kFlagAlwaysDraw, TRUE);
  return &extent;
}

void TFmtAudioNode::RequestFile(void* window) {
  if ((m_flags & kFailed) || !(m_flags & kMayRequest) || m_player || !m_document) return;
  m_files = m_document->GetMediaFiles();
  // A file that arrived earlier is opened from its local copy instead of being requested again.
  if (m_request->HasArrived())
    OnFileArrived(m_request->GetLocalFile(), window);
  else
    m_request->Request(m_fileName, m_document, window);
}

void TFmtAudioNode::OnFileArrived(const char* localFile, void*) {
  // An empty name leaves the player and the flags as they are.
  if (!localFile || !*localFile) return;
  // A real arrival lifts an earlier failure, so the new file gets its own attempt.
  m_flags = BYTE((m_flags & ~kFailed) | kMayRequest);
  ClosePlayer();
  DetectType();
  // Only wave files get a player. For other types m_player stays null, the open below is skipped
  // and the node ends up marked as failed, which keeps later layouts from asking again.
  if (m_audioType == kWav) {
    m_player = std::make_unique<CMciAudioPlayer>();
    if (m_document) m_document->RegisterMediaNode(this);
  }
  // The name is copied: the request may store a new one while it plays.
  const CString file(localFile);
  // The record is held weakly: if its document has dropped it, lock() gives null and the file is
  // opened without one.
  if (m_player && OpenDocumentMediaFile(m_files.lock(), file, m_fileName, [&] { return m_player->Open(file) != 0; })) {
    m_ready = true;
    if (!(m_flags & kAutoStarted) && (m_flags & kAutoplay) && GetEnableAudioAutoPlay()) {
      m_player->TogglePlay();
      m_flags |= kAutoStarted;
    }
  } else {
    // This also takes the node back out of the media list, which it joined before the open was
    // tried.
    ClosePlayer();
    m_ready = false;
    m_flags = BYTE((m_flags & ~kMayRequest) | kFailed);
  }
}

void RegisterAudioClasses() { RegisterTypes({&TFmtAudioNode_PI::classType, &TFmtAudioNode::classType}); }

void RegisterAudioPrimitives() {
  // Both commands build the same node and the command name is not kept, so WriteLaTeX writes
  // \includeaudio for either.
  RegisterPrimitive("includeaudio", &ParseAudio);
  RegisterPrimitive("backgroundsound", &ParseAudio);
}
