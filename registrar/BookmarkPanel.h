// The web-site offer of the Additional Information page: the brand's
// bookmark check boxes, shown and labelled as the brand profile says; the
// user's choices go into the registration record, and Submit adds every
// chosen site to the user's browser.
#pragma once

#include <vector>

#include "platform/CWnd.h"

class CBookmarkPanel {
 public:
  CBookmarkPanel(CWnd* page, int mode) : m_pPage(page), m_nMode(mode) {}
  virtual ~CBookmarkPanel() = default;

  // Finds the boxes on the page, then ShowFor the mode.
  void Init(CWnd* page);
  // Shows the boxes the brand offers in the mode, hides the others.
  void ShowFor(int mode);
  // Each offered box's text is its site's name. 1.
  int SetTexts();
  // The boxes' states become the record's choices (positions 0 to 2).
  void SaveChoices();
  // Adds each chosen site until one fails; a failure is reported once
  // (message 123) and the registration goes on.
  void AddChosenBookmarks();

 private:
  // The box of the position, null when the page has none.
  CWnd* Box(int i) const;
  // The brand's bookmarks that have a box.
  int Count() const;

  CWnd* m_pPage;
  std::vector<HWND> m_boxes;
  int m_nMode;
};
