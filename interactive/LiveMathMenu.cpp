/*
 * Builds the live-math context menu from the symbols of the current markup table and maps a chosen
 * command back to its symbol. FillLiveMathMenu takes document and version from the menu
 * information; CreateLiveMathMenu refills one process-wide list and numbers the items by their
 * place in it; GetLiveMenuEntry reverses that numbering. The list therefore answers only for the
 * menu built last. It does not own its symbols, so it has to be emptied before a scope it refers
 * to goes.
 */
#include "interactive/LiveMathMenu.h"

#include <cstring>
#include <string_view>

#include "core/IFmtDocument.h"
#include "core/SymbolTable.h"
#include "format/ContextMenuInfo.h"
#include "format/TFmtNode.h"
#include "interactive/CLiveSymbol.h"
#include "interactive/TLiveTerm.h"
#include "platform/Menu.h"

namespace {

CLiveSymbolTable& EntryList() {
  static CLiveSymbolTable entries;
  return entries;
}

// The entries refer to symbols of the tables, which go with the global
// symbol table (or their document): the list is emptied with the former.
CLiveSymbolTable& Entries() {
  static bool registered = false;
  if (!registered) {
    registered = true;
    RegisterSymbolTableReset("live-math menu entries", [] {
      EntryList().RemoveAll();
      // Cleared so that the next use of the list registers the reset again.
      registered = false;
    });
  }
  return EntryList();
}

std::string_view TrimBlanks(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

void ReadVersion(const char* text, int& major, int& minor) {
  major = ReadLeadingDecimal(text);
  const char* dot = std::strchr(text, '.');
  // Both parts are read as whole numbers: "5.10" gives 5 and 10, "5" gives 5 and 0.
  minor = dot ? ReadLeadingDecimal(dot + 1) : 0;
}

// The submenu named NAME of MENU, appended when missing; MENU itself when
// the submenu cannot be appended (nesting beyond the menus' bound).
CMenu* SubmenuNamed(CMenu* menu, const CString& name) {
  if (CMenu* found = FindSubmenuByName(menu, name)) return found;
  HMENU submenu = ::CreatePopupMenu();
  if (!submenu) return menu;
  if (!menu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), name)) {
    ::DestroyMenu(submenu);
    // The submenu was not attached, so it is destroyed here, and returning MENU tells the caller
    // that no deeper level was reached.
    return menu;
  }
  return CMenu::FromHandle(submenu);
}

}  // namespace

CLiveSymbolTable& GetLiveMenuEntries() { return Entries(); }

// Runs while a scope is deleted, the process's among the global table's
// values: it registers nothing.
void ForgetLiveMenuEntriesOf(IFmtDocument* scope) {
  CLiveSymbolTable& entries = EntryList();
  for (int i = 0; i < entries.GetCount(); ++i) {
    if (entries.GetAt(i)->GetScope() != scope) continue;
    // One symbol of the scope empties the whole list: taking out single entries would shift the
    // indexes that the command numbers stand for.
    entries.RemoveAll();
    return;
  }
}

CLiveSymbol* GetLiveMenuEntry(unsigned command) {
  // Without this test the unsigned subtraction below would wrap for smaller commands.
  if (command < kFirstLiveMenuCommand) return nullptr;
  return Entries().GetAt(int(command - kFirstLiveMenuCommand));
}

bool VersionIsBelow(const char* version, const char* level) {
  // A missing or empty version or level counts as no restriction, so the entry stays on offer.
  if (!version || !*version || !level || !*level) return false;
  int versionMajor, versionMinor, levelMajor, levelMinor;
  ReadVersion(version, versionMajor, versionMinor);
  ReadVersion(level, levelMajor, levelMinor);
  // Version "3.5" is below level "3.10": the majors are equal and 5 is less than 10.
  return versionMajor < levelMajor || (versionMajor == levelMajor && versionMinor < levelMinor);
}

bool LiveMenuEntryMatches(const CLiveSymbol* symbol, const char* typeName, const char* version) {
  if (!symbol) return false;
  // Types are interned, so comparing pointers is enough; a null type name lets symbols of every
  // type through.
  if (typeName && InternSymbol(typeName) != symbol->GetType()) return false;
  return !(version && VersionIsBelow(version, symbol->m_menuLevel));
}

void SplitMenuPath(const CString& path, CString& first, CString& rest) {
  std::string_view text = path.str();
  const size_t semicolon = text.find(';');
  first = CString(TrimBlanks(text.substr(0, semicolon)));
  // REST keeps its blanks: "Algebra; Solve" gives "Algebra" and " Solve", which is trimmed once it
  // is split in turn.
  rest = semicolon == std::string_view::npos ? CString() : CString(text.substr(semicolon + 1));
}

CString GetMenuItemTextWithoutMnemonics(CMenu* menu, int position) {
  CString text;
  if (menu) menu->GetMenuString(UINT(position), text, MF_BYPOSITION);
  text.Remove('&');
  return text;
}

CMenu* FindSubmenuByName(CMenu* menu, const CString& name) {
  if (!menu) return nullptr;
  const int count = int(menu->GetMenuItemCount());
  for (int i = 0; i < count; ++i) {
    CMenu* submenu = menu->GetSubMenu(i);
    // Plain items have no submenu and are passed over even when their text matches; an item
    // "&Algebra" is found as "Algebra".
    if (submenu && GetMenuItemTextWithoutMnemonics(menu, i) == name) return submenu;
  }
  return nullptr;
}

// The path is walked in place (as SplitMenuPath splits it), so a long path
// is not copied once per element.
CMenu* FindOrCreateSubmenu(CMenu* menu, const CLiveSymbol* symbol) {
  if (!menu || !symbol) return menu;
  std::string_view path = symbol->m_menuPath.str();
  while (!path.empty()) {
    const size_t semicolon = path.find(';');
    CMenu* next = SubmenuNamed(menu, CString(TrimBlanks(path.substr(0, semicolon))));
    // When a level cannot be added the rest of the path is dropped and the entry goes into the
    // deepest menu reached.
    if (next == menu) break;
    menu = next;
    path = semicolon == std::string_view::npos ? std::string_view() : path.substr(semicolon + 1);
  }
  return menu;
}

std::unique_ptr<CMenu> CreateLiveMathMenu(const TLiveTerm* term, const char* version, IFmtDocument* document) {
  const char* typeName = term ? term->GetAtomName() : nullptr;
  CLiveSymbolTable& entries = Entries();
  entries.RemoveAll();
  for (CLiveSymbol* symbol : GetLiveSymbolsOfTable(nullptr, document)) {
    // The bound keeps command numbers below kFirstLiveMenuCommand + kMaxLiveMenuEntries; entries
    // without a usable protocol count towards it too.
    if (entries.GetCount() == kMaxLiveMenuEntries) break;
    if (LiveMenuEntryMatches(symbol, typeName, version)) entries.Add(symbol);
  }

  auto menu = std::make_unique<CMenu>();
  if (!menu->CreatePopupMenu()) return nullptr;
  menu->AppendMenu(MF_STRING | MF_GRAYED, 0, typeName ? typeName : "Live Math");
  menu->AppendMenu(MF_SEPARATOR);
  unsigned command = kFirstLiveMenuCommand;
  // The number advances in the loop header, so a skipped entry still uses one up. With three
  // entries and the second unusable, the items get offsets 0 and 2, which are their list indexes.
  for (CLiveSymbol* symbol = entries.FirstSymbol(); symbol; symbol = entries.NextSymbol(), ++command) {
    if (!symbol->HasUsableProtocol(document)) continue;
    FindOrCreateSubmenu(menu.get(), symbol)->AppendMenu(MF_STRING, command, symbol->m_menuLabel);
  }
  return menu;
}

BOOL FillLiveMathMenu(CContextMenuInfo* info, const TLiveTerm* term) {
  if (!info) return FALSE;
  // A node that is not itself a document gives null here, and the symbols then come from the
  // process's scope.
  auto* document = dynamic_cast<IFmtDocument*>(info->GetNode());
  const CString version = info->GetDocumentVersion();
  std::unique_ptr<CMenu> menu = CreateLiveMathMenu(term, version, document);
  if (!menu) return FALSE;
  // INFO receives the raw pointer, and nothing here deletes the menu afterwards.
  info->SetMenu(menu.release());
  return TRUE;
}
