// The pictures of one document's image files: each file is decoded once
// and the picture is shared by every image node that shows it and by their
// copies (a picture never changes once decoded). All the pictures of the
// document share one budget of memory, in which a file counts once however
// many nodes show it; a picture that does not fit is refused and its nodes
// show the placeholder. A file that cannot be decoded is remembered, so it
// is read once, until the file itself changes.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "format/TFileStamp.h"

class SECImage;

class TPictureStore {
 public:
  // Memory for the decoded pictures of one document: far beyond what
  // ordinary documents show, a tenth of what a few lying headers would
  // claim.
  static constexpr long long kDefaultBudget = 256LL << 20;
  // The largest picture one file may give, in pixels, and the largest file
  // read.
  static constexpr long long kMaxPicturePixels = 1LL << 26;
  static constexpr long long kMaxFileBytes = 1LL << 28;

  enum class Outcome {
    kDecoded,
    kNoImageClass,  // a type without an image class: nothing to show
    kUnreadable,    // damaged, cut short, or not of its type
    kOverBudget,    // the document's pictures would pass the budget
  };
  struct Result {
    std::shared_ptr<const SECImage> picture;  // null unless decoded
    Outcome outcome = Outcome::kUnreadable;
    // Whether this is the refusal the document reports: each unreadable
    // file once, the budget once, for each content of the document.
    bool report = false;
  };

  explicit TPictureStore(long long budget = kDefaultBudget) : m_budget(budget) {}
  TPictureStore(const TPictureStore&) = delete;
  TPictureStore& operator=(const TPictureStore&) = delete;
  ~TPictureStore();

  // The picture of a local file decoded by the image class of `type` (the
  // image node's types: 0 dib, 1 gif, 2 jpeg, 3 pcx).
  Result Load(const char* localFile, int type);
  // The placeholder picture (resource 121), decoded once; null when the
  // program has none.
  std::shared_ptr<const SECImage> Placeholder();
  // The document took a new content: the first picture that does not fit
  // lets go of those the old content alone showed, once (kept until then,
  // they serve a reload that shows the same files), and the refusals are
  // reported again.
  void NewContent() {
    m_mayDropUnused = true;
    ++m_content;
  }

  // The bytes the pictures kept take, each file once.
  long long GetUsedBytes() const { return m_used; }
  long long GetBudget() const { return m_budget; }
  // A smaller (or larger) budget for the pictures decoded from now on.
  void SetBudget(long long bytes) { m_budget = bytes; }
  // How many times a file was decoded.
  int GetDecodeCount() const { return m_decodes; }

 private:
  struct Entry {
    TFileStamp stamp;  // a changed file is read again
    int type = 0;
    Outcome outcome = Outcome::kUnreadable;
    std::shared_ptr<const SECImage> picture;
    long long bytes = 0;
    int reportedIn = -1;  // the content that reported or refused it
  };

  Result Decode(const std::string& file, int type, Entry& entry);
  // Lets go of the pictures no node shows any longer.
  void DropUnused();

  long long m_budget;
  long long m_used = 0;
  int m_decodes = 0;
  int m_content = 0;  // counts the document's contents
  int m_budgetReportedIn = -1;
  bool m_mayDropUnused = false;
  std::unordered_map<std::string, Entry> m_entries;
  std::shared_ptr<const SECImage> m_placeholder;
  bool m_placeholderTried = false;
};
