// The node lists a Java event carries (the nodes down to the one under the
// pointer, the selection's nodes) live until the next event. A listener
// that reloads the document meanwhile (reloadFromTeXString and
// reloadFromMMLString, or any measuring native, which reads its text as
// the document) and then reads its lists finds them empty: no freed node
// is answered and registered as a live handle. The natives' Java strings
// are the only part that needs a virtual machine; the rows start where the
// text has been read.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/AddInInterface.h"
#include "core/HandleRegistry.h"
#include "plugin/hosts/DomBridge.h"
#include "plugin/java/JavaNatives.h"
#include "plugin/view/PlugInView.h"
#include "tests/support/BridgeDocument.h"

namespace qvtest {
namespace {

QAHostFuncs& Host() { return *HostFunctions(); }

const std::string kTeX = "New \\emph{words} and $y_1$.";
const std::string kMathML = "<math><mrow><mi>z</mi><mo>+</mo><mn>2</mn></mrow></math>";

struct TReloadRow {
  const char* name;
  std::function<void(java::TPlugInCall&)> run;
};

TReloadRow Measuring(const char* name, bool mathML, java::TMeasure what) {
  return {name, [mathML, what](java::TPlugInCall& call) {
            java::MeasureText(call, mathML ? &kMathML : &kTeX, mathML, what);
          }};
}

TEST(EventListsReload, AReloadInAListenerEmptiesTheEventsLists) {
  const TReloadRow rows[] = {
      {"reloadFromTeXString", [](java::TPlugInCall& call) { java::ReloadFromText(call, kTeX, false); }},
      {"reloadFromMMLString", [](java::TPlugInCall& call) { java::ReloadFromText(call, kMathML, true); }},
      Measuring("getWidthFromTeXString", false, java::TMeasure::kWidth),
      Measuring("getHeightFromTeXString", false, java::TMeasure::kHeight),
      Measuring("getDepthFromTeXString", false, java::TMeasure::kDepth),
      Measuring("getWidthFromMMLString", true, java::TMeasure::kWidth),
      Measuring("getHeightFromMMLString", true, java::TMeasure::kHeight),
      Measuring("getDepthFromMMLString", true, java::TMeasure::kDepth),
  };
  for (const TReloadRow& row : rows) {
    SCOPED_TRACE(row.name);
    BridgeDocument document("Some \\emph{text} here.\n\nA second $x^2$ paragraph.");
    CQuorvexPlugInView* view = document.View();
    view->SelectAll();
    const std::vector<uint32_t> ids{view->NodeListAtPoint(POINT{30, 20}), view->SelectionNodeList()};
    auto length = [&](uint32_t id) {
      auto* list = static_cast<QVDomNodeList*>(const_cast<void*>(HandleOfId(id, THandleKind::kNodeList)));
      return list ? Host().DOMNodeList_getLength(document.Instance(), list) : -1;
    };
    for (uint32_t id : ids) ASSERT_GT(length(id), 0);

    java::TPlugInCall call{nullptr, &document.Document(), view};
    row.run(call);

    for (uint32_t id : ids) {
      auto* list = static_cast<QVDomNodeList*>(const_cast<void*>(HandleOfId(id, THandleKind::kNodeList)));
      ASSERT_NE(list, nullptr) << "the lists live until the next event";
      const size_t handles = HandleCount();
      EXPECT_EQ(Host().DOMNodeList_getLength(document.Instance(), list), 0);
      for (int32_t k = 0; k < 4; ++k) {
        const intptr_t node = Host().DOMNodeList_item(document.Instance(), list, k);
        EXPECT_EQ(node, 0);
        if (node > 0) Host().DOMNode_getNodeName(document.Instance(), reinterpret_cast<QVDomNode*>(node));
      }
      EXPECT_EQ(HandleCount(), handles) << "nothing new was registered";
    }
    // The next event's lists show the new document.
    const uint32_t next = view->NodeListAtPoint(POINT{30, 20});
    EXPECT_GT(length(next), 0);
  }
}

}  // namespace
}  // namespace qvtest
