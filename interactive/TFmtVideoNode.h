// Video nodes: \includevideo[w][h]{start}{alternative}{file} embeds a clip.
// The file is fetched through the node's URL request at its first layout
// (a local file only for a local document); an AVI file opens in a player
// window, a child window of the view moved over the node's box whenever
// the node is drawn, and starts once by itself when the start argument
// begins with t and "EnableVideoAutoPlay" is on. Until the clip can play,
// or for good when it cannot, the alternative content stands in its place
// (by default a black box saying "Inline video would be here."). A print
// layout neither fetches nor plays. The context menu of a ready clip is
// menu 2200: Play, Pause and Stop.
//
// TFmtVideoNode_PI ("#video") reads and writes the command; TFmtVideoNode
// ("video") adds the player window.
#pragma once

#include <memory>

#include "format/TFmtEltNode.h"
#include "platform/winuser.h"

class CVideoWindow;
class CWnd;
class IFmtDocument;
class TMediaFiles;
class TVideoFileRequest;

class TFmtVideoNode_PI : public TFmtEltNode {
  DECLARE_XTYPE(TFmtVideoNode_PI)
 public:
  enum : int { kAvi = 0, kMov = 1, kMpeg = 2, kOther = 3 };
  enum : BYTE {
    kStartsItself = 0x01,
    kAutoStarted = 0x02,
    kMayRequest = 0x04,
    kStarred = 0x08,
    kAwaitedOrFailed = 0x10,
    kExplicitSize = 0x20,
  };
  static constexpr UINT kVideoMenu = 2200;
  static constexpr const char* kDefaultAlternative =
      "\\colorbox{black}{\\color{white}\\small\\sf\\centering Inline video would be here.}";

  TFmtVideoNode_PI();
  TFmtVideoNode_PI(const TFmtVideoNode_PI& source);
  ~TFmtVideoNode_PI() override;

  XObject* Clone() const override;
  TFmtVideoNode_PI* Duplicate() override;

  virtual int Play() { return 0; }
  virtual int Pause() { return 0; }
  virtual int Stop() { return 0; }
  virtual void ClosePlayer() {}
  // The URL request's arrival, after the request recorded it.
  virtual void OnFileArrived(const char* localFile, void* window) {}

  // The type of the extension: ".avi" 0, ".mov" 1, ".mpg" 2, else 3.
  static int DetectVideoType(const char* name);
  int GetVideoType() const { return m_videoType; }
  BYTE GetVideoFlags() const { return m_flags; }
  const CString& GetFileName() const { return m_fileName; }
  TFmtNode* GetAlternative() const { return m_alternative; }
  void SetStarred(bool starred) { m_flags = BYTE(starred ? m_flags | kStarred : m_flags & ~kStarred); }

  CString& GetDescription(CString& text) override;
  TFmtNode* NextChild(TFmtNode* after) override;
  TFmtNode* PreviousChild(TFmtNode* after) override;
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;

 protected:
  void DetectType();
  void SetAlternative(TFmtNode* node);

  std::unique_ptr<TVideoFileRequest> m_request;
  int m_videoType = kOther;
  BYTE m_flags = kMayRequest;
  // The explicit size in pixels (with kExplicitSize); a late arrival keeps
  // it, as it is not shared with the alternative content's size.
  int m_explicitWidth = 0, m_explicitHeight = 0;
  // The box in logical units at the last layout.
  int m_width = 0, m_height = 0;
  CString m_fileName;
  TFmtNode* m_widthArgument = nullptr;   // owned
  TFmtNode* m_heightArgument = nullptr;  // owned
  TFmtNode* m_alternative = nullptr;     // owned
  HWND m_view = nullptr;  // the view window of the last layout or draw
};

class TFmtVideoNode : public TFmtVideoNode_PI {
  DECLARE_XTYPE(TFmtVideoNode)
 public:
  TFmtVideoNode();
  // No player window: the copy opens its own at its first layout.
  TFmtVideoNode(const TFmtVideoNode& source);
  ~TFmtVideoNode() override;

  XObject* Clone() const override;
  TFmtVideoNode* Duplicate() override;

  // Play, Pause and Stop (which seeks to the start) of the player window.
  int Play() override;
  int Pause() override;
  int Stop() override;
  void ClosePlayer() override;
  void DiscardPlayer() override;
  void OnFileArrived(const char* localFile, void* window) override;

  BOOL GetContextMenu(CContextMenuInfo* menu) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  void Draw(TFmtContext* context) override;

  CVideoWindow* GetPlayerWindow() const { return m_player.get(); }
  bool IsReady() const { return m_ready; }

 private:
  void RequestFile();

  bool m_ready = false;
  int m_clipWidth = 0, m_clipHeight = 0;  // pixels of the opened clip
  IFmtDocument* m_document = nullptr;     // of the last layout
  std::weak_ptr<TMediaFiles> m_files;     // of the document the file was asked for
  std::unique_ptr<CVideoWindow> m_player;
};

void RegisterVideoClasses();
void RegisterVideoPrimitives();
