// What the document asks of a footnote node when it gathers the footnote
// section of a printed layout: the mark that stands in the text and the
// paragraph of the note's text. The footnote node class implements it; the
// document finds the notes by walking the tree that stands, so a note that
// was read and then deleted leaves nothing behind.
#pragma once

#include "format/TFmtNode.h"

class IFmtFootnote {
 public:
  virtual ~IFmtFootnote() = default;
  // Either may answer null; the section then shows an empty mark or text.
  virtual TFmtNode* GetFootnoteMarker() = 0;
  virtual TFmtNode* GetFootnoteText() = 0;
  // A copy of the text for the note's entry in the footnote section (null
  // without a text). By default the text's own copy.
  virtual TFmtNode* DuplicateFootnoteText();
  // A copy of the mark for the same entry (null without a mark). By default
  // the mark's own copy.
  virtual TFmtNode* DuplicateFootnoteMarker();
};

inline TFmtNode* IFmtFootnote::DuplicateFootnoteText() {
  TFmtNode* text = GetFootnoteText();
  return text ? text->Duplicate() : nullptr;
}

inline TFmtNode* IFmtFootnote::DuplicateFootnoteMarker() {
  TFmtNode* marker = GetFootnoteMarker();
  return marker ? marker->Duplicate() : nullptr;
}
