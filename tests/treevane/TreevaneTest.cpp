// Treevane loaded as the plug-in loads it (the add-in folder's scan, the
// host's real table) and run on documents the plug-in has read: the
// exports' edge cases, and the explorer, node panel and info dialog driven
// as a person would, through the tree's context menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/AddInInterface.h"
#include "platform/ComboBox.h"
#include "platform/Libraries.h"
#include "platform/ListBox.h"
#include "platform/Menu.h"
#include "platform/ResourceModule.h"
#include "platform/TreeView.h"
#include "plugin/hosts/AddInHost.h"
#include "plugin/hosts/DomBridge.h"
#include "tests/support/BridgeDocument.h"
#include "tests/support/ScriptedDialogs.h"

namespace qvtest {
namespace {

// The add-in's exports, loaded straight from its file.
struct Library {
  Library() {
    module = LoadLibrary(QV_TREEVANE_DIR "/qatreevane.so");
    getEntryPoints = reinterpret_cast<QA_GetEntryPointsProc>(GetProcAddress(module, "QA_GetEntryPoints"));
    initialize = reinterpret_cast<QA_InitializeProc>(GetProcAddress(module, "QA_Initialize"));
    shutdown = reinterpret_cast<QA_ShutdownProc>(GetProcAddress(module, "QA_Shutdown"));
  }
  ~Library() { FreeLibrary(module); }
  HMODULE module = nullptr;
  QA_GetEntryPointsProc getEntryPoints = nullptr;
  QA_InitializeProc initialize = nullptr;
  QA_ShutdownProc shutdown = nullptr;
};

TEST(TreevaneExports, EdgeCasesOfTheEntries) {
  Library lib;
  ASSERT_NE(lib.module, nullptr);
  ASSERT_TRUE(lib.getEntryPoints && lib.initialize && lib.shutdown);
  EXPECT_EQ(lib.shutdown(), QA_STATUS_OK);  // shut down first: harmless
  EXPECT_EQ(lib.getEntryPoints(nullptr), QA_STATUS_NULL_POINTER);
  QAAddInFuncs funcs{};
  funcs.size = 0xBEEF;
  ASSERT_EQ(lib.getEntryPoints(&funcs), QA_STATUS_OK);
  EXPECT_EQ(funcs.size, 0xBEEF);  // not written
  EXPECT_EQ(funcs.version, 2);
  EXPECT_STREQ(funcs.getMIMEDescription(), "application/x-treevane-string;.dom;Zorvik Quorvex Treevane");
  EXPECT_EQ(lib.initialize(nullptr, 1), QA_STATUS_NULL_POINTER);
  QAHostFuncs newer = *HostFunctions();
  newer.version = 0x0102;
  EXPECT_EQ(lib.initialize(&newer, 1), QA_STATUS_BAD_VERSION);  // its cache is freed at unload
  EXPECT_EQ(lib.initialize(HostFunctions(), 0), QA_STATUS_OK);
  EXPECT_EQ(funcs.newInstance(nullptr, "x"), QA_STATUS_NULL_INSTANCE);
  EXPECT_EQ(funcs.destroyInstance(nullptr), QA_STATUS_NULL_INSTANCE);
  EXPECT_EQ(funcs.evaluate(nullptr, "x", "y"), QA_STATUS_NULL_INSTANCE);
  QAInstance unknown{sizeof(QAInstance), 2, 1, 0, nullptr, nullptr};
  EXPECT_EQ(funcs.newInstance(&unknown, "any/type"), QA_STATUS_OK);
  EXPECT_EQ(funcs.destroyInstance(&unknown), QA_STATUS_OK);
  // An instance whose document the host cannot give: no dialog, status 1.
  size_t shown = qv::ShownDialogs().size();
  EXPECT_EQ(funcs.evaluate(&unknown, "x", "y"), QA_STATUS_FAILED);
  EXPECT_EQ(qv::ShownDialogs().size(), shown);
  char buffer[8] = "keep";
  EXPECT_EQ(funcs.blockingEvaluate(&unknown, "x", "y", buffer, sizeof buffer), QA_STATUS_FAILED);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(funcs.urlArrived(&unknown, "/nowhere"), QA_STATUS_OK);
  EXPECT_EQ(lib.shutdown(), QA_STATUS_OK);
}

TEST(TreevaneExports, TheHostsScanFindsItAndItsDescriptionIsTheSections) {
  CAddInManager manager;
  manager.ScanAddIns(CString(QV_TREEVANE_DIR "/"));
  CAddIn* addIn = manager.FindAddInForMimeType("application/x-treevane-string");
  ASSERT_NE(addIn, nullptr);
  EXPECT_EQ(addIn->GetMimeDescription(), "application/x-treevane-string;.dom;Zorvik Quorvex Treevane");
  manager.UnloadAllModules();
}

// ---- The explorer on a loaded document ----

const char kDocument[] = "Alpha beta.\n\nGamma delta.\n\nTom \\& Jerry.";

class ExplorerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_.getEntryPoints(&funcs_);
    ASSERT_EQ(lib_.initialize(HostFunctions(), 1), QA_STATUS_OK);
    doc_ = std::make_unique<BridgeDocument>(kDocument);
  }
  void TearDown() override {
    doc_.reset();
    lib_.shutdown();
  }
  // Runs the explorer with the steps given, each a turn of its loop.
  // `nested` adds the scripts of the windows the steps open, in order.
  void Explore(std::vector<std::function<void(HWND)>> steps,
               std::function<void(ScriptedDialogs&)> nested = nullptr) {
    ScriptedDialogs script;
    auto& s = script.Next();
    for (auto& step : steps) s.Do(step);
    s.Press(IDOK);
    if (nested) nested(script);
    answers_ = &script;
    EXPECT_EQ(funcs_.evaluate(doc_->Instance(), "application/x-treevane-string", "go"), QA_STATUS_OK);
    answers_ = nullptr;
  }
  static HWND Tree(HWND dialog) { return GetDlgItem(dialog, 1000); }
  // The tree's own messages (its window belongs to the explorer's object).
  static HTREEITEM Next(HWND tree, HTREEITEM item, UINT code) {
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  static std::string Text(HWND tree, HTREEITEM item) {
    char buffer[512] = {};
    TVITEM tv{};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = buffer;
    tv.cchTextMax = sizeof buffer;
    SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
    return buffer;
  }
  // Every item in tree order, with its depth.
  static std::vector<std::pair<HTREEITEM, int>> Walk(HWND dialog) {
    HWND tree = Tree(dialog);
    std::vector<std::pair<HTREEITEM, int>> out, pending;
    for (HTREEITEM i = Next(tree, nullptr, TVGN_ROOT); i; i = Next(tree, i, TVGN_NEXT)) pending.insert(pending.begin(), {i, 0});
    while (!pending.empty()) {
      auto [item, depth] = pending.back();
      pending.pop_back();
      out.push_back({item, depth});
      std::vector<HTREEITEM> children;
      for (HTREEITEM c = Next(tree, item, TVGN_CHILD); c; c = Next(tree, c, TVGN_NEXT)) children.push_back(c);
      for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back({*it, depth + 1});
    }
    return out;
  }
  // The tree's items in order, each "depth text".
  static std::vector<std::string> Items(HWND dialog) {
    std::vector<std::string> out;
    for (auto [item, depth] : Walk(dialog)) out.push_back(std::to_string(depth) + " " + Text(Tree(dialog), item));
    return out;
  }
  // The n-th item (0 from the top, in tree order) whose text is `text`.
  static HTREEITEM Find(HWND dialog, const std::string& text, int n = 0) {
    for (auto [item, depth] : Walk(dialog))
      if (Text(Tree(dialog), item) == text && n-- == 0) return item;
    return nullptr;
  }
  // A right click on the item, answered by the menu's command (0: none).
  void Menu(HWND dialog, HTREEITEM item, UINT command) {
    HWND tree = Tree(dialog);
    SendMessage(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    RECT r{};
    std::memcpy(&r, &item, sizeof item);
    ASSERT_TRUE(SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    answers_->ChooseMenu(command);
    SendMessage(Tree(dialog), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(r.left + 2, (r.top + r.bottom) / 2));
  }
  std::string LaTeX() { return doc_->LaTeX(); }

  Library lib_;
  QAAddInFuncs funcs_{};
  std::unique_ptr<BridgeDocument> doc_;
  ScriptedDialogs* answers_ = nullptr;
};

// The message boxes shown since `from`, by text.
std::vector<std::string> Boxes(size_t from) {
  std::vector<std::string> out;
  const auto& shown = qv::ShownDialogs();
  for (size_t i = from; i < shown.size(); ++i)
    if (shown[i].messageBox && shown[i].Control(0xFFFF)) out.push_back(shown[i].Control(0xFFFF)->text);
  return out;
}

// The node panel answered: in mode 1 with row `row` picked (-1: none).
void PickRecycled(ScriptedDialogs& s, int row, int* rows = nullptr) {
  s.Next().Do([=](HWND panel) {
    SendDlgItemMessage(panel, 1001, BM_CLICK, 0, 0);
    if (rows) *rows = int(SendDlgItemMessage(panel, 1002, LB_GETCOUNT, 0, 0));
    SendDlgItemMessage(panel, 1002, LB_SETCURSEL, WPARAM(row), 0);
  }).Press(IDOK);
}

TEST_F(ExplorerTest, ShowsTheDocumentAsATreeAndNoMenuOnTheRoot) {
  std::vector<std::string> items;
  size_t menus = qv::ShownMenus().size();
  Explore({[&](HWND d) {
             items = Items(d);
             Menu(d, Find(d, "#document"), 0);
             // Empty space below the rows.
             SendMessage(Tree(d), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 300));
           },
           [&](HWND) { EXPECT_EQ(qv::ShownMenus().size(), menus); }});
  ASSERT_GE(items.size(), 6u);
  EXPECT_EQ(items[0], "0 #document");
  EXPECT_EQ(items[1], "1 document");
  // A text node: its name, and its value under it.
  EXPECT_EQ(items[4], "4 #text");
  EXPECT_EQ(items[5], "5 Alpha beta. ");
}

TEST_F(ExplorerTest, CutAndPasteMoveAParagraphAndASecondPasteDoesNothing) {
  Explore({[&](HWND d) { Menu(d, Find(d, "paragraph", 0), 400); },
           [&](HWND d) {
             EXPECT_EQ(LaTeX().find("Alpha"), std::string::npos);
             Menu(d, Find(d, "paragraph", 1), 402);  // after "Tom & Jerry."
           },
           [&](HWND d) {
             std::string after = LaTeX();
             EXPECT_GT(after.find("Alpha"), after.find("Jerry")) << after;
             Menu(d, Find(d, "paragraph", 0), 402);
           },
           [&](HWND) { EXPECT_EQ(LaTeX().find("Alpha"), LaTeX().rfind("Alpha")); }});
}

// A Paste that the document refuses keeps the node on the clipboard: a
// Cut node is not lost.
TEST_F(ExplorerTest, AFailedPasteKeepsTheClipboard) {
  size_t before = qv::ShownDialogs().size();
  Explore({[&](HWND d) { Menu(d, Find(d, "paragraph", 0), 400); },
           // Beside the document element, under the document node: refused.
           [&](HWND d) { Menu(d, Find(d, "document"), 402); },
           [&](HWND d) { Menu(d, Find(d, "paragraph", 0), 402); },
           [&](HWND) {}});
  EXPECT_EQ(Boxes(before), (std::vector<std::string>{"You are trying to insert a node to somewhere it doesn't belong!"}));
  EXPECT_NE(LaTeX().find("Alpha"), std::string::npos) << LaTeX();
}

// A recycled node picked in the panel goes back to the end of the list
// when its insertion fails; a replaced node joins the list.
TEST_F(ExplorerTest, RecycledNodesAreNeitherLostNorForgotten) {
  int rowsSecond = -1, rowsThird = -1;
  Explore({[&](HWND d) { Menu(d, Find(d, "paragraph", 0), 203); },  // Remove child: recycled
           [&](HWND d) { Menu(d, Find(d, "document"), 201); },       // Insert before: refused
           [&](HWND d) { Menu(d, Find(d, "paragraph", 0), 202); },   // Replace child with it
           [&](HWND d) { Menu(d, Find(d, "paragraph", 0), 204); },   // count the rows
           [&](HWND) {}},
          [&](ScriptedDialogs& s) {
            PickRecycled(s, 0);
            s.Next();  // the refusal's message box
            PickRecycled(s, 0, &rowsSecond);
            PickRecycled(s, -1, &rowsThird);
          });
  EXPECT_EQ(rowsSecond, 1);  // the node came back after the failed insertion
  EXPECT_EQ(rowsThird, 1);   // the replaced paragraph
  std::string latex = LaTeX();
  EXPECT_LT(latex.find("Alpha"), latex.find("Tom")) << latex;
  EXPECT_EQ(latex.find("Gamma"), std::string::npos) << latex;
}

// Get XML: text and attribute values escaped, one line each, CR LF in the
// info dialog; a "glue" node made with the value x<&> is a text node.
TEST_F(ExplorerTest, GetXmlEscapesTextAndTheInfoDialogEndsLinesWithCrLf) {
  std::string shown;
  Explore({[&](HWND d) { Menu(d, Find(d, "paragraph", 0), 204); },
           [&](HWND d) {
             HTREEITEM para = Find(d, "paragraph", 0);
             EXPECT_NE(para, nullptr);
             Menu(d, para, 307);
           },
           [&](HWND) {}},
          [&](ScriptedDialogs& s) {
            s.Next().Do([](HWND panel) {
              HWND kinds = GetDlgItem(panel, 1007);
              LRESULT glue = SendMessage(kinds, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("glue"));
              SendMessage(kinds, CB_SETCURSEL, WPARAM(glue), 0);
              SendMessage(panel, WM_COMMAND, MAKEWPARAM(1007, CBN_SELCHANGE), reinterpret_cast<LPARAM>(kinds));
              EXPECT_TRUE(IsWindowEnabled(GetDlgItem(panel, 1005)));
              SetDlgItemText(panel, 1005, "x<&>\"");
            }).Press(IDOK);
            s.Next().Do([&](HWND info) {
              char text[2048] = {};
              GetDlgItemText(info, 1010, text, sizeof text);
              shown = text;
            });
          });
  // The paragraph's start tag carries the attributes the reader gave it.
  ASSERT_EQ(shown.rfind("<paragraph ", 0), 0u) << shown;
  EXPECT_NE(shown.find(" mod-type=\"read-write\""), std::string::npos) << shown;
  shown.erase(0, shown.find("\r\n"));
  EXPECT_EQ(shown, "\r\n<text>\r\nAlpha beta. \r\n</text>\r\n<text>\r\nx&lt;&amp;&gt;\"\r\n</text>\r\n"
                   "</paragraph>\r\n");
}

 
// A host that refuses removeChild with a chosen code.
intptr_t g_refusal = 0;
intptr_t RefuseRemoval(QAInstance*, QVDomNode*, QVDomNode*) { return g_refusal; }

TEST_F(ExplorerTest, ARefusedRemovalShowsItsMessageAndChangesNothing) {
  QAHostFuncs refusing = *HostFunctions();
  refusing.DOMNode_removeChild = RefuseRemoval;
  lib_.shutdown();
  ASSERT_EQ(lib_.initialize(&refusing, 1), QA_STATUS_OK);
  for (intptr_t code : {intptr_t(-7), intptr_t(-11), intptr_t(-20)}) {
    g_refusal = code;
    size_t before = qv::ShownDialogs().size();
    std::vector<std::string> itemsBefore, itemsAfter;
    int rows = -1;
    Explore({[&](HWND d) {
               itemsBefore = Items(d);
               Menu(d, Find(d, "paragraph", 0), 203);
             },
             [&](HWND d) {
               itemsAfter = Items(d);
               Menu(d, Find(d, "paragraph", 0), 204);  // the panel shows the recycled nodes
             },
             [&](HWND) {}},
            [&](ScriptedDialogs& s) {
              s.Next();  // the message box
              s.Next().Do([&](HWND panel) { rows = int(SendDlgItemMessage(panel, 1002, LB_GETCOUNT, 0, 0)); })
                  .Press(IDCANCEL);
            });
    EXPECT_EQ(Boxes(before), std::vector<std::string>{code == -7 ? "No modification is allowed on this object."
                                                                 : "An unexpected error has occured during the operation."})
        << code;
    EXPECT_EQ(itemsAfter, itemsBefore) << code;
    EXPECT_EQ(rows, 0) << code;
    EXPECT_NE(LaTeX().find("Alpha"), std::string::npos);
  }
}

// A group's braces are markers in its paragraph's list: Cut and Remove
// child of either are refused with the DOM's message, and the tree and the
// write-back stay as they were. A formula's script cut away leaves an
// empty formula, whose write-back reads back as itself.
TEST_F(ExplorerTest, AGroupsMarkersStayAndAnEmptiedFormulaReadsBack) {
  doc_ = std::make_unique<BridgeDocument>("Alpha {\\Gamma \\bf delta} $x^2$.");
  const std::string latex = LaTeX();
  ASSERT_NE(latex.find("Alpha {\\Gamma \\bf delta} $"), std::string::npos) << latex;
  size_t before = qv::ShownDialogs().size();
  std::vector<std::string> items, afterMarkers;
  std::string afterRefusals;
  // The paragraph's control sequences: the opening marker, \Gamma, \bf,
  // the closing marker.
  Explore({[&](HWND d) {
             items = Items(d);
             Menu(d, Find(d, "control-sequence", 0), 400);
           },
           [&](HWND d) { Menu(d, Find(d, "control-sequence", 3), 203); },
           [&](HWND d) {
             afterMarkers = Items(d);
             afterRefusals = LaTeX();
             Menu(d, Find(d, "script"), 400);
           },
           [&](HWND) {}});
  EXPECT_EQ(Boxes(before), (std::vector<std::string>(2, "No modification is allowed on this object.")));
  EXPECT_EQ(afterMarkers, items);
  EXPECT_EQ(afterRefusals, latex);
  const std::string cut = LaTeX();
  EXPECT_NE(cut.find("Alpha {\\Gamma \\bf delta} $ $."), std::string::npos) << cut;
  BridgeDocument again(cut);
  EXPECT_EQ(again.LaTeX(), cut);
}

TEST_F(ExplorerTest, HighlightMarksAnElementAndLeavesATextAlone) {
  Explore({[&](HWND d) { Menu(d, Find(d, "paragraph", 1), 403); },
           [&](HWND d) { Menu(d, Find(d, "#text", 0), 403); },
           [&](HWND) {}});
  QAHostFuncs& host = *HostFunctions();
  QAInstance* i = doc_->Instance();
  auto node = [](intptr_t v) { return reinterpret_cast<QVDomNode*>(v); };
  QVDomNode* body = node(host.DOMNode_getFirstChild(i, node(host.DOMDocument_getDocumentElement(i, doc_->DomDocument()))));
  QVDomNode* first = node(host.DOMNode_getFirstChild(i, body));
  QVDomNode* second = node(host.DOMNode_getNextSibling(i, first));
  auto attribute = [&](QVDomNode* n) {
    intptr_t v = host.DOMElement_getAttribute(i, n, "is-selected");
    return v > 0 ? std::string(reinterpret_cast<const char*>(v)) : std::string("(none)");
  };
  EXPECT_EQ(attribute(second), "true");
  EXPECT_NE(attribute(first), "true");
}

// The node panel: an "argumented" kind makes an element named by the
// control sequence (the value box disabled), "#comment" an empty comment;
// mode 1 without a row hands nothing over; Remove drops the chosen row's
// node and keeps the others in order.
// ---- A host table that records what the add-in asks ----

// The calls of interest in order: "type H" for a node type asked through
// the table, "remove H", "insert H R", "append H" for the edits, with H and
// R the argument handles.
std::vector<std::string> g_calls;
QAHostFuncs g_real{};
std::string H(const void* handle) { return std::to_string(reinterpret_cast<intptr_t>(handle)); }
int32_t RecordType(QAInstance* i, QVDomNode* n) {
  g_calls.push_back("type " + H(n));
  return g_real.DOMNode_getNodeType(i, n);
}
intptr_t RecordRemove(QAInstance* i, QVDomNode* n, QVDomNode* old) {
  g_calls.push_back("remove " + H(old));
  return g_real.DOMNode_removeChild(i, n, old);
}
intptr_t RecordInsert(QAInstance* i, QVDomNode* n, QVDomNode* made, QVDomNode* ref) {
  g_calls.push_back("insert " + H(made) + " " + H(ref));
  return g_real.DOMNode_insertBefore(i, n, made, ref);
}
intptr_t RecordAppend(QAInstance* i, QVDomNode* n, QVDomNode* made) {
  g_calls.push_back("append " + H(made));
  return g_real.DOMNode_appendChild(i, n, made);
}

// Each wrapper argument costs one node-type call on its own handle, made
// just before the edit it goes to (in either order for two arguments).
TEST_F(ExplorerTest, EachWrapperArgumentCostsOneNodeTypeCall) {
  g_real = *HostFunctions();
  QAHostFuncs recording = g_real;
  recording.DOMNode_getNodeType = RecordType;
  recording.DOMNode_removeChild = RecordRemove;
  recording.DOMNode_insertBefore = RecordInsert;
  recording.DOMNode_appendChild = RecordAppend;
  lib_.shutdown();
  ASSERT_EQ(lib_.initialize(&recording, 1), QA_STATUS_OK);
  // The calls of a step up to its edit and that edit's arguments' calls.
  std::vector<std::vector<std::string>> edits;
  auto upToTheEdit = [&] {
    std::vector<std::string> tail;
    for (const std::string& c : g_calls) {
      tail.push_back(c);
      if (c.rfind("type ", 0) != 0) break;
    }
    edits.push_back(tail);
  };
  Explore({[&](HWND d) {
             g_calls.clear();
             Menu(d, Find(d, "paragraph", 0), 400);  // Cut: removeChild(node)
           },
           [&](HWND d) {
             upToTheEdit();
             g_calls.clear();
             Menu(d, Find(d, "paragraph", 0), 402);  // Paste before the next: insertBefore(clip, next)
           },
           [&](HWND d) {
             upToTheEdit();
             g_calls.clear();
             Menu(d, Find(d, "paragraph", 0), 401);  // Copy
           },
           [&](HWND d) {
             g_calls.clear();
             Menu(d, Find(d, "paragraph", 2), 402);  // Paste on the last: appendChild(clip)
           },
           [&](HWND) { upToTheEdit(); }});
  ASSERT_EQ(edits.size(), 3u);
  auto argumentTypes = [](std::vector<std::string> calls) {
    // Only the node-type calls just before the edit count.
    std::string edit = calls.back();
    calls.pop_back();
    std::vector<std::string> handles;
    for (size_t at = edit.find(' '); at != std::string::npos; at = edit.find(' ', at + 1))
      handles.push_back("type " + edit.substr(at + 1, edit.find(' ', at + 1) - at - 1));
    std::vector<std::string> before(calls.end() - std::min(calls.size(), handles.size()), calls.end());
    std::sort(before.begin(), before.end());
    std::sort(handles.begin(), handles.end());
    // No further call on an argument's handle earlier in the step.
    for (const std::string& h : handles)
      EXPECT_EQ(std::count(calls.begin(), calls.end(), h), 1) << edit;
    EXPECT_EQ(before, handles) << edit;
    return edit.substr(0, edit.find(' '));
  };
  EXPECT_EQ(argumentTypes(edits[0]), "remove");
  EXPECT_EQ(argumentTypes(edits[1]), "insert");
  EXPECT_EQ(argumentTypes(edits[2]), "append");
}

TEST_F(ExplorerTest, TheNodePanelMakesAndPicksNodes) {
  auto choose = [](HWND panel, int id, const char* text) {
    HWND box = GetDlgItem(panel, id);
    LRESULT row = SendMessage(box, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text));
    ASSERT_GE(row, 0) << text;
    SendMessage(box, CB_SETCURSEL, WPARAM(row), 0);
    SendMessage(panel, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
  };
  std::vector<std::string> items, afterNothing, remaining;
  bool valueEnabled = true, sequenceEnabled = false;
  int kinds = 0, sequences = 0;
  Explore({[&](HWND d) { Menu(d, Find(d, "paragraph", 0), 204); },
           [&](HWND d) { Menu(d, Find(d, "paragraph", 0), 204); },
           [&](HWND d) {
             items = Items(d);
             Menu(d, Find(d, "paragraph", 2), 203);
           },
           [&](HWND d) { Menu(d, Find(d, "paragraph", 1), 203); },
           [&](HWND d) { Menu(d, Find(d, "paragraph", 0), 203); },
           [&](HWND d) {
             afterNothing = Items(d);
             Menu(d, Find(d, "vertical-list"), 204);  // mode 1, no row
           },
           [&](HWND d) {
             EXPECT_EQ(Items(d), afterNothing);
             Menu(d, Find(d, "vertical-list"), 204);  // remove the second row
           },
           [&](HWND) {}},
          [&](ScriptedDialogs& s) {
            s.Next().Do([&](HWND panel) {
              kinds = int(SendDlgItemMessage(panel, 1007, CB_GETCOUNT, 0, 0));
              sequences = int(SendDlgItemMessage(panel, 1008, CB_GETCOUNT, 0, 0));
              choose(panel, 1007, "argumented");
              choose(panel, 1008, "fbox");
              valueEnabled = IsWindowEnabled(GetDlgItem(panel, 1005));
              sequenceEnabled = IsWindowEnabled(GetDlgItem(panel, 1008));
            }).Press(IDOK);
            s.Next().Do([&](HWND panel) { choose(panel, 1007, "#comment"); }).Press(IDOK);
            PickRecycled(s, -1);
            s.Next().Do([&](HWND panel) {
              SendDlgItemMessage(panel, 1001, BM_CLICK, 0, 0);
              SendDlgItemMessage(panel, 1002, LB_SETCURSEL, 1, 0);
              SendDlgItemMessage(panel, 1003, BM_CLICK, 0, 0);
              int n = int(SendDlgItemMessage(panel, 1002, LB_GETCOUNT, 0, 0));
              for (int i = 0; i < n; ++i) {
                char name[64] = {};
                SendDlgItemMessage(panel, 1002, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(name));
                remaining.push_back(name);
              }
              SendDlgItemMessage(panel, 1002, LB_SETCURSEL, 1, 0);  // the last: "Alpha beta."
            }).Press(IDOK);
          });
  EXPECT_EQ(kinds, 71);
  EXPECT_EQ(sequences, 188);
  EXPECT_FALSE(valueEnabled);
  EXPECT_TRUE(sequenceEnabled);
  // The paragraph's children: its text, then fbox (with what the element
  // brings of its own), then the comment.
  ASSERT_GE(items.size(), 8u);
  EXPECT_EQ(items[6], "4 fbox");
  auto comment = std::find(items.begin() + 7, items.end(), "4 #comment");
  ASSERT_NE(comment, items.end());
  for (auto it = items.begin() + 7; it != comment; ++it) EXPECT_GT(it->compare(0, 2, "5 "), -1) << *it;
  EXPECT_EQ(remaining, (std::vector<std::string>{"paragraph", "paragraph"}));
  std::string latex = LaTeX();
  EXPECT_NE(latex.find("Alpha"), std::string::npos) << latex;
  EXPECT_EQ(latex.find("Gamma"), std::string::npos) << latex;
  EXPECT_EQ(latex.find("Jerry"), std::string::npos) << latex;
}

// Every kind of the node panel's list made and appended to a paragraph as
// a person would (the pop-up link's element was read as a structure of a
// lower library's when it was made by its name); a kind the paragraph
// refuses shows its message. The document is then laid out, drawn and
// written.
TEST_F(ExplorerTest, EveryKindOfTheNodePanelIsMadeShownAndWritten) {
  int kinds = 0, chosen = 0;
  std::vector<std::string> names;
  std::vector<std::function<void(HWND)>> steps;
  for (int i = 0; i < 71; ++i) steps.push_back([&](HWND d) { Menu(d, Find(d, "paragraph", 0), 204); });
  steps.push_back([&](HWND) {
    doc_->Paint();
    EXPECT_NE(LaTeX().find("Alpha"), std::string::npos);
  });
  Explore(steps, [&](ScriptedDialogs& s) {
    // The panels, and between them the refusals' message boxes.
    for (int i = 0; i < 2 * 71; ++i)
      s.Next()
          .Do([&](HWND window) {
            HWND kind = GetDlgItem(window, 1007);
            if (!kind) return;
            kinds = int(SendMessage(kind, CB_GETCOUNT, 0, 0));
            SendMessage(kind, CB_SETCURSEL, WPARAM(chosen), 0);
            SendMessage(window, WM_COMMAND, MAKEWPARAM(1007, CBN_SELCHANGE), reinterpret_cast<LPARAM>(kind));
            char name[64] = {};
            SendMessage(kind, CB_GETLBTEXT, WPARAM(chosen++), reinterpret_cast<LPARAM>(name));
            names.push_back(name);
            SendDlgItemMessage(window, 1008, CB_SETCURSEL, 0, 0);
          })
          .Press(IDOK);
  });
  EXPECT_EQ(kinds, 71);
  EXPECT_EQ(chosen, 71);
  EXPECT_NE(std::find(names.begin(), names.end(), "popup-link"), names.end());
  doc_->Paint();
  EXPECT_NE(LaTeX().find("\\popupLink"), std::string::npos) << LaTeX();
}

// ---- Hostile trees and callers ----

// The deepest chain of elements the document takes (it refuses an edit
// that nests deeper than its formatted tree may go) and 2,000 elements
// side by side (each append to an element refreshes its whole child list
// today, so many more would test the document's cost, not the explorer's),
// built through the host's table, shown in the explorer,
// written as XML, cut and pasted back: every walk keeps its own stack and
// costs a constant time an item.
TEST_F(ExplorerTest, TheDeepestChainAndManySiblingsAreShownWrittenAndMoved) {
  constexpr int kWide = 2000;
  QAHostFuncs* h = HostFunctions();
  QAInstance* in = doc_->Instance();
  QVDomNode* document = doc_->DomDocument();
  auto node = [](intptr_t v) { return reinterpret_cast<QVDomNode*>(v); };
  // The first paragraph: the document element's list's first child.
  QVDomNode* root = node(h->DOMDocument_getDocumentElement(in, document));
  root = node(h->DOMNode_getFirstChild(in, node(h->DOMNode_getFirstChild(in, root))));
  ASSERT_STREQ(reinterpret_cast<const char*>(h->DOMNode_getNodeName(in, root)), "paragraph");
  QVDomNode* top = node(h->DOMDocument_createElement(in, document, "group"));
  ASSERT_NE(top, nullptr);
  ASSERT_GT(h->DOMNode_appendChild(in, root, top), 0);
  int depth = 1;
  for (QVDomNode* last = top;; ++depth) {
    QVDomNode* next = node(h->DOMDocument_createElement(in, document, "group"));
    intptr_t done = h->DOMNode_appendChild(in, last, next);
    if (done < 0) {
      EXPECT_EQ(done, -3);
      break;
    }
    last = next;
  }
  ASSERT_GT(depth, 900);
  QVDomNode* wide = node(h->DOMDocument_createElement(in, document, "group"));
  ASSERT_GT(h->DOMNode_appendChild(in, root, wide), 0);
  for (int i = 0; i < kWide; ++i)
    ASSERT_GT(h->DOMNode_appendChild(in, wide, node(h->DOMDocument_createElement(in, document, "group"))), 0);
  size_t items = 0, xmlLines = 0;
  int deepest = 0;
  Explore({[&](HWND d) {
             auto walk = Walk(d);
             items = walk.size();
             for (auto [item, level] : walk) deepest = std::max(deepest, level);
             Menu(d, Find(d, "group"), 307);  // Get XML of the chain
           },
           [&](HWND d) { Menu(d, Find(d, "group"), 400); },       // Cut the chain
           [&](HWND d) { Menu(d, Find(d, "#text"), 402); },  // Paste it back after the text
           [&](HWND d) { EXPECT_EQ(Walk(d).size(), items); }},
          [&](ScriptedDialogs& s) {
            s.Next().Do([&](HWND info) {
              HWND edit = GetDlgItem(info, 1010);
              std::string text(size_t(GetWindowTextLength(edit)) + 1, '\0');
              text.resize(size_t(GetWindowText(edit, text.data(), int(text.size()))));
              xmlLines = size_t(std::count(text.begin(), text.end(), '\n'));
            }).Press(IDOK);
          });
  EXPECT_GT(items, size_t(kWide + depth));
  EXPECT_GE(deepest, depth);
  // A start and an end line for each element of the chain.
  EXPECT_EQ(xmlLines, size_t(2 * depth));
}

// A second explorer opened while the first runs (a Treevane link of
// another window: the explorer has no parent, so other windows stay live)
// leaves the first one's wrappers alone when it closes: the first goes on
// building its menus from them.
TEST_F(ExplorerTest, AnExplorerOpenedInsideAnotherLeavesItsWrappers) {
  BridgeDocument other("Other window.");
  size_t menus = qv::ShownMenus().size();
  int innerItems = 0;
  Explore({[&](HWND d) {
             Menu(d, Find(d, "paragraph", 0), 0);
             EXPECT_EQ(funcs_.evaluate(other.Instance(), "application/x-treevane-string", "go"), QA_STATUS_OK);
           },
           [&](HWND d) { Menu(d, Find(d, "paragraph", 1), 0); },
           [&](HWND) {}},
          [&](ScriptedDialogs& s) {
            s.Next().Do([&](HWND inner) { innerItems = int(Items(inner).size()); }).Press(IDOK);
          });
  EXPECT_GT(innerItems, 3);
  EXPECT_EQ(qv::ShownMenus().size(), menus + 2);
}

// Random commands on random items, the windows they open answered by
// default: the explorer and the document stay whole.
TEST_F(ExplorerTest, RandomCommandsOnRandomItems) {
  const UINT commands[] = {100, 500, 201, 202, 203, 204, 205, 301, 302, 303, 304, 305, 306, 307, 400, 401, 402, 403, 0};
  std::mt19937 random(61);
  std::vector<std::function<void(HWND)>> steps;
  for (int i = 0; i < 150; ++i)
    steps.push_back([&](HWND d) {
      auto walk = Walk(d);
      ASSERT_FALSE(walk.empty());
      Menu(d, walk[random() % walk.size()].first, commands[random() % std::size(commands)]);
    });
  steps.push_back([](HWND) {});
  Explore(steps);
  EXPECT_FALSE(LaTeX().empty());
}

// Loaded, evaluated, unloaded and loaded again in one process: each load
// registers its resources while it lives and leaves nothing registered.
TEST(TreevaneLibrary, LoadEvaluateUnloadAndLoadAgain) {
  BridgeDocument doc(kDocument);
  for (int round = 0; round < 2; ++round) {
    HINSTANCE module = nullptr;
    const qv::ResourceBundle* bundle = nullptr;
    size_t items = 0;
    {
      Library lib;
      ASSERT_NE(lib.module, nullptr);
      QAAddInFuncs funcs{};
      ASSERT_EQ(lib.getEntryPoints(&funcs), QA_STATUS_OK);
      ASSERT_EQ(lib.initialize(HostFunctions(), 1), QA_STATUS_OK);
      ScriptedDialogs script;
      script.Next().Do([&](HWND d) {
        module = qv::CurrentLibraryModule();
        items = size_t(SendDlgItemMessage(d, 1000, TVM_GETCOUNT, 0, 0));
      }).Press(IDOK);
      EXPECT_EQ(funcs.evaluate(doc.Instance(), "application/x-treevane-string", "go"), QA_STATUS_OK);
      ASSERT_NE(module, nullptr) << round;
      EXPECT_TRUE(qv::FindModuleBundle(module, &bundle)) << round;
      EXPECT_EQ(lib.shutdown(), QA_STATUS_OK);
    }
    EXPECT_GT(items, 10u) << round;
    EXPECT_FALSE(qv::IsResourceModule(module)) << round;
    EXPECT_FALSE(qv::FindModuleBundle(module, &bundle)) << round;
    EXPECT_EQ(qv::CurrentLibraryModule(), nullptr) << round;
  }
}

}  // namespace
}  // namespace qvtest
