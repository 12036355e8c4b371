/*
 * Decodes image files on request and remembers the outcome by path, refusals included. Load
 * answers from the cache while stamp and type match; otherwise it resets the entry and hands it to
 * Decode, which charges the picture's bytes to m_used. The content number raised by NewContent
 * decides when a refusal is reported again and when a file refused for the budget gets another
 * attempt.
 */
#include "format/TPictureStore.h"

#include <utility>

#include "platform/ImageDecoders.h"
#include "platform/Resources.h"

namespace {

// The picture that stands in for a file not (yet) shown.
constexpr int kPlaceholderResource = 121;

std::unique_ptr<SECImage> CreateImageDecoder(int type) {
  switch (type) {
    case 0: return std::make_unique<SECDib>();
    case 1: return std::make_unique<SECGif>();
    case 2: return std::make_unique<SECJpeg>();
    case 3: return std::make_unique<SECPcx>();
    default: return nullptr;
  }
}

}  // namespace

TPictureStore::~TPictureStore() = default;

TPictureStore::Result TPictureStore::Load(const char* localFile, int type) {
  if (!localFile || !*localFile) return {};
  const std::string file(localFile);
  const TFileStamp stamp = TFileStamp::Of(file);
  auto [it, added] = m_entries.try_emplace(file);
  Entry& entry = it->second;
  // A picture refused for the budget is tried again by a new content, which
  // may have left room.
  const bool retry = entry.outcome == Outcome::kOverBudget && entry.reportedIn != m_content;
  if (!added && entry.stamp == stamp && entry.type == type && !retry) {
    const bool report = entry.outcome == Outcome::kUnreadable && entry.reportedIn != m_content;
    if (report) entry.reportedIn = m_content;
    return Result{entry.picture, entry.outcome, report};
  }
  // New, or changed since it was read.
  m_used -= entry.bytes;
  // Clears the old byte count along with the picture, so the subtraction has to come first. Nodes
  // still holding the old picture keep it alive, but it no longer counts.
  entry = Entry{stamp, type};
  return Decode(file, type, entry);
}

TPictureStore::Result TPictureStore::Decode(const std::string& file, int type, Entry& entry) {
  std::unique_ptr<SECImage> decoder = CreateImageDecoder(type);
  if (!decoder) {
    entry.outcome = Outcome::kNoImageClass;
    return Result{nullptr, entry.outcome, false};
  }
  ++m_decodes;
  decoder->SetByteLimit(m_budget - m_used);
  bool decoded = decoder->LoadImage(file.c_str(), kMaxPicturePixels, kMaxFileBytes);
  if (!decoded && decoder->WasTooLarge() && m_mayDropUnused) {
    // Pictures of an earlier content that nothing shows any longer make
    // room first.
    m_mayDropUnused = false;
    // The entry being decoded has no picture yet, so DropUnused passes over it and keeps its new
    // stamp and type.
    DropUnused();
    // Dropping pictures lowered m_used, so the limit is worked out anew: with 250 of 256 MB used 6
    // are left, and after 100 are freed, 106.
    decoder->SetByteLimit(m_budget - m_used);
    decoded = decoder->LoadImage(file.c_str(), kMaxPicturePixels, kMaxFileBytes);
  }
  if (decoded) {
    entry.outcome = Outcome::kDecoded;
    entry.bytes = static_cast<long long>(decoder->GetByteSize());
    // The move empties decoder, so its size is read beforehand.
    entry.picture = std::shared_ptr<const SECImage>(std::move(decoder));
    m_used += entry.bytes;
    return Result{entry.picture, entry.outcome, false};
  }
  if (decoder->WasTooLarge()) {
    entry.outcome = Outcome::kOverBudget;
    entry.reportedIn = m_content;
    const bool report = m_budgetReportedIn != m_content;
    m_budgetReportedIn = m_content;
    return Result{nullptr, entry.outcome, report};
  }
  entry.outcome = Outcome::kUnreadable;
  entry.reportedIn = m_content;
  return Result{nullptr, entry.outcome, true};
}

void TPictureStore::DropUnused() {
  for (auto& [file, entry] : m_entries) {
    // A use count of 1 means that the store alone still holds the picture.
    if (!entry.picture || entry.picture.use_count() > 1) continue;
    m_used -= entry.bytes;
    entry.bytes = 0;
    entry.picture.reset();
    // Read again when a node asks for it.
    entry.stamp = TFileStamp{};
    // The decoders have types 0 to 3, so -1 keeps Load from taking the emptied entry as current.
    entry.type = -1;
  }
}

std::shared_ptr<const SECImage> TPictureStore::Placeholder() {
  // A failed attempt is remembered too, and then answers null without another search.
  if (m_placeholderTried) return m_placeholder;
  m_placeholderTried = true;
  HRSRC found = FindResource(nullptr, MAKEINTRESOURCE(kPlaceholderResource), RT_BITMAP);
  const void* dib = found ? LockResource(LoadResource(nullptr, found)) : nullptr;
  auto placeholder = std::make_unique<SECDib>();
  if (dib && placeholder->LoadPackedDib(dib, SizeofResource(nullptr, found), kMaxPicturePixels))
    m_placeholder = std::move(placeholder);
  return m_placeholder;
}
