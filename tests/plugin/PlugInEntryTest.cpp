// The plug-in's entry points in the test process: the embed parameters and
// the classification of the browser, read from the document object the
// instance gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/npapi.h"
#include "plugin/PlugInApp.h"
#include "plugin/PlugInDocument.h"

extern "C" NPError NP_GetEntryPoints(NPPluginFuncs* funcs);
extern "C" NPError NP_Initialize(NPNetscapeFuncs* funcs);
extern "C" NPError NP_Shutdown();

namespace {

std::string g_agent;
std::vector<std::string> g_status;

const char* Agent(NPP) { return g_agent.c_str(); }
void Status(NPP, const char* message) { g_status.push_back(message ? message : ""); }

class PlugInEntryTest : public ::testing::Test {
 protected:
  void Start(const char* agent) {
    g_agent = agent;
    g_status.clear();
    funcs_.size = sizeof funcs_;
    ASSERT_EQ(NP_GetEntryPoints(&funcs_), NPERR_NO_ERROR);
    table_.size = sizeof table_;
    table_.version = 11;
    table_.uagent = Agent;
    table_.status = Status;
    ASSERT_EQ(NP_Initialize(&table_), NPERR_NO_ERROR);
  }
  void TearDown() override { NP_Shutdown(); }

  CQuorvexPlugInDocument* New(std::vector<std::pair<const char*, const char*>> parameters, NPP_t* npp) {
    std::vector<char*> names, values;
    for (auto& [n, v] : parameters) {
      names.push_back(const_cast<char*>(n));
      values.push_back(const_cast<char*>(v));
    }
    char type[] = "application/x-tex";
    EXPECT_EQ(funcs_.newp(type, npp, NP_EMBED, int16_t(names.size()), names.data(), values.data(), nullptr),
              NPERR_NO_ERROR);
    return static_cast<CQuorvexPlugInDocument*>(npp->pdata);
  }

  NPPluginFuncs funcs_{};
  NPNetscapeFuncs table_{};
};

TEST_F(PlugInEntryTest, EmbedParametersAreReadWhateverTheirCaseAndTrimmed) {
  Start("Mozilla/5.0 (X11; Linux) qvview/1.0");
  struct Row {
    std::vector<std::pair<const char*, const char*>> parameters;
    const char* tex;
    const char* mml;
    const char* name;
  } rows[] = {
      {{{"TeXData", "  \t$x$ \n"}}, "$x$", "", "UNKNOWN"},
      {{{"texdata", "a"}, {"TEXDATA", "b"}, {"other", "c"}}, "b", "", "UNKNOWN"},
      {{{"MmlData", " <math/> "}, {"name", "first"}}, "", "<math/>", "first"},
      {{{"name", ""}}, "", "", ""},
  };
  for (const Row& r : rows) {
    NPP_t npp{};
    CQuorvexPlugInDocument* d = New(r.parameters, &npp);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetInlineTeX(), CString(r.tex));
    EXPECT_EQ(d->GetInlineMathML(), CString(r.mml));
    EXPECT_EQ(d->GetInstanceName(), CString(r.name));
    EXPECT_EQ(d->GetMode(), NP_EMBED);
    EXPECT_EQ(funcs_.destroy(&npp, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(npp.pdata, nullptr);
  }
}

// A Netscape agent is stored without "Mozilla/" and lets status texts
// through; a second instance does not ask again.
TEST_F(PlugInEntryTest, TheBrowserIsClassifiedOnceFromItsUserAgent) {
  Start("Mozilla/4.7 [en] (X11; I)");
  NPP_t first{}, second{};
  New({}, &first);
  g_agent = "Microsoft Internet Explorer";
  New({}, &second);
  CQuorvexPlugInApp& app = GetPlugInApp();
  EXPECT_EQ(app.IsNetscapeHost(), 1);
  EXPECT_TRUE(app.UserAgentStartsWith("4.7 [en]"));
  EXPECT_TRUE(app.UserAgentStartsWith("4.7 [en] (X11; I) and more"));
  EXPECT_FALSE(app.UserAgentStartsWith("Mozilla"));
  EXPECT_EQ(app.Instances().size(), 2u);
  // Exit deletes the documents the browser left alive.
  NP_Shutdown();
  EXPECT_TRUE(app.Instances().empty());
  first.pdata = second.pdata = nullptr;
}

TEST_F(PlugInEntryTest, NullArgumentsGetTheirCodes) {
  Start("Mozilla/5.0");
  NPWindow window{};
  EXPECT_EQ(funcs_.setwindow(nullptr, &window), NPERR_INVALID_INSTANCE_ERROR);
  NPP_t npp{};
  EXPECT_EQ(funcs_.setwindow(&npp, nullptr), NPERR_GENERIC_ERROR);
  EXPECT_EQ(funcs_.setwindow(&npp, &window), NPERR_GENERIC_ERROR);  // no document
  uint16_t type = 0;
  EXPECT_EQ(funcs_.newstream(nullptr, nullptr, nullptr, 0, &type), NPERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(funcs_.destroystream(nullptr, nullptr, NPRES_DONE), NPERR_INVALID_INSTANCE_ERROR);
  CQuorvexPlugInDocument* d = New({}, &npp);
  ASSERT_NE(d, nullptr);
  // A handle that is no window changes nothing and is no error.
  window.window = reinterpret_cast<void*>(uintptr_t(0x7777));
  EXPECT_EQ(funcs_.setwindow(&npp, &window), NPERR_NO_ERROR);
  EXPECT_EQ(d->GetView(), nullptr);
  funcs_.destroy(&npp, nullptr);
}

}  // namespace
