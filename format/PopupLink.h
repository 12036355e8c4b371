// Pop-up links for the libraries below the interactive one: the footnote
// mark is a link that opens the footnote's text in a small window. The
// class belongs to the interactive library; lower code makes one by class
// name, handing the class's factory the parts below.
#pragma once

class TFmtNode;

// The factory argument of "TFmtPopupLinkNode": the link takes the nodes
// over; a null part keeps the link's empty default.
struct TFmtPopupLinkParts {
  TFmtNode* display = nullptr;
  TFmtNode* content = nullptr;
  TFmtNode* title = nullptr;
};

// A pop-up link of the parts; null when the class is not registered, and
// the parts are then still the caller's.
TFmtNode* MakePopupLink(const TFmtPopupLinkParts& parts);
