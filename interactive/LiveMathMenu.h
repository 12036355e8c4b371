// The context menu of a live expression: the operations the current
// markup table offers for the expression's type. An entry is a symbol with
// menu data; it is offered when its type is the expression's type (when
// that is a single atom), the document's version is not below its menu
// level, and its protocol is in use. Entries sit under the submenus their
// menu paths name ("Calculus;Limits"). Choosing one does nothing yet: the
// system defines no action for these commands.
#pragma once

#include <memory>

#include "platform/CMenu.h"
#include "platform/CString.h"

class CContextMenuInfo;
class CLiveSymbol;
class CLiveSymbolTable;
class IFmtDocument;
class TLiveTerm;

// The commands of the entries: the first entry has this number and each
// further one the next. The view's commands of document-defined menus are
// the same 200 numbers, so a menu carries at most that many entries and the
// numbers never reach the commands above them.
constexpr unsigned kFirstLiveMenuCommand = 32000;
constexpr int kMaxLiveMenuEntries = 200;

// A new popup menu for an expression of type TERM (null: no type) in a
// document of version VERSION (null or empty: every level) whose scope is
// DOCUMENT: a disabled title (the type's name, or "Live Math"), a
// separator, and the entries. The entry list is rebuilt with it.
std::unique_ptr<CMenu> CreateLiveMathMenu(const TLiveTerm* term, const char* version, IFmtDocument* document = nullptr);
// Builds that menu for the view's menu information: the document is the
// information's document node, the version its document's. TRUE when a
// menu was handed over.
BOOL FillLiveMathMenu(CContextMenuInfo* info, const TLiveTerm* term);

// The entries of the last menu built, in command order (not owned).
CLiveSymbolTable& GetLiveMenuEntries();
// Empties the entry list when it holds a symbol of SCOPE (a document, or
// null for the process), whose tables are going.
void ForgetLiveMenuEntriesOf(IFmtDocument* scope);
// The entry of a command number, or null.
CLiveSymbol* GetLiveMenuEntry(unsigned command);

// Whether SYMBOL is offered for the type TYPENAME (an interned name; null:
// any) in a document of VERSION (null: any).
bool LiveMenuEntryMatches(const CLiveSymbol* symbol, const char* typeName, const char* version);
// Whether VERSION is below LEVEL, by major and then minor number ("2.9" is
// below "2.10"; further dots are ignored). False when either is empty.
bool VersionIsBelow(const char* version, const char* level);
// The first element of a ";"-separated menu path (trimmed) and the rest
// after its ";" (empty when there is none).
void SplitMenuPath(const CString& path, CString& first, CString& rest);
// The text of the item at POSITION with every "&" removed.
CString GetMenuItemTextWithoutMnemonics(CMenu* menu, int position);
// The first submenu of MENU whose text, without "&", is NAME; null if none.
CMenu* FindSubmenuByName(CMenu* menu, const CString& name);
// The submenu SYMBOL's menu path names under MENU, made where missing.
CMenu* FindOrCreateSubmenu(CMenu* menu, const CLiveSymbol* symbol);
