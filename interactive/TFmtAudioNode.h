// Audio nodes: \includeaudio{file} and \backgroundsound{file} embed a
// sound. The file is fetched through the node's URL request at its first
// layout (a local file only for a local document), opened in a player when
// it is a wave file and, when "EnableAudioAutoPlay" is on, started once.
// The node takes no space and draws nothing. A print layout neither fetches
// nor plays. The document keeps the nodes that hold players in its media
// list and stops them first when it is cleared.
//
// TFmtAudioNode_PI ("#audio") holds what does not depend on the player:
// reading, the type, the attributes "audio-type", "autoplay" and
// "filename", and the LaTeX; TFmtAudioNode ("audio") adds the player.
#pragma once

#include <memory>

#include "format/TFmtEltNode.h"

class CMediaPlayer;
class IFmtDocument;
class TMediaFiles;
class TAudioFileRequest;

class TFmtAudioNode_PI : public TFmtEltNode {
  DECLARE_XTYPE(TFmtAudioNode_PI)
 public:
  enum : int { kWav = 0, kMidi = 1, kOther = 2, kNoType = 3 };
  enum : BYTE { kAutoplay = 0x01, kAutoStarted = 0x02, kMayRequest = 0x04, kFailed = 0x08 };

  TFmtAudioNode_PI();
  TFmtAudioNode_PI(const TFmtAudioNode_PI& source);
  ~TFmtAudioNode_PI() override;

  XObject* Clone() const override;
  TFmtAudioNode_PI* Duplicate() override;

  // The play operations; 0 here.
  virtual int Play() { return 0; }
  virtual int Pause() { return 0; }
  virtual int Stop() { return 0; }
  virtual void ClosePlayer() {}
  // The URL request's arrival, after the request recorded it (an empty
  // name: nothing new arrived).
  virtual void OnFileArrived(const char* localFile, void* window) {}

  const CString& GetFileName() const { return m_fileName; }
  int GetAudioType() const { return m_audioType; }
  BYTE GetAudioFlags() const { return m_flags; }
  // The type of the extension: ".wav" 0, ".midi" 1, anything else 2.
  static int DetectAudioType(const char* name);

  CString& GetDescription(CString& text) override;
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;
  void FillAttributeList() override;

 protected:
  // The type again, from the local file's name when there is one.
  void DetectType();

  std::unique_ptr<TAudioFileRequest> m_request;
  int m_audioType = kOther;
  BYTE m_flags = kAutoplay | kMayRequest;
  CString m_fileName;
};

class TFmtAudioNode : public TFmtAudioNode_PI {
  DECLARE_XTYPE(TFmtAudioNode)
 public:
  TFmtAudioNode();
  // The type, the file and the request flags; no player: the copy opens
  // its own at its first layout.
  TFmtAudioNode(const TFmtAudioNode& source);
  ~TFmtAudioNode() override;

  XObject* Clone() const override;
  TFmtAudioNode* Duplicate() override;

  int Play() override;
  int Pause() override;
  int Stop() override;
  // Leaves the document's media list and deletes the player (which stops
  // and closes its device).
  void ClosePlayer() override;
  void DiscardPlayer() override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;

  // The file has arrived (an empty name: the one that arrived before).
  void OnFileArrived(const char* localFile, void* window) override;

  CMediaPlayer* GetPlayer() const { return m_player.get(); }
  bool IsReady() const { return m_ready; }

 private:
  void RequestFile(void* window);

  bool m_ready = false;
  IFmtDocument* m_document = nullptr;  // of the last layout
  std::weak_ptr<TMediaFiles> m_files;  // of the document the file was asked for
  std::unique_ptr<CMediaPlayer> m_player;
};

void RegisterAudioClasses();
void RegisterAudioPrimitives();
