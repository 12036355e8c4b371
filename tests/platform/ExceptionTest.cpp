// A boundary's catch-all deletes the class library's exceptions it
// swallows (they are thrown as heap pointers) and leaves others alone.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/CException.h"

namespace {

int g_alive = 0;

class CountedException : public CException {
 public:
  CountedException() { ++g_alive; }
  ~CountedException() override { --g_alive; }
};

TEST(CException, ACatchAllDeletesTheExceptionObjectItSwallows) {
  g_alive = 0;
  for (int i = 0; i < 3; ++i) {
    try {
      throw static_cast<CException*>(new CountedException);
    } catch (...) {
      qv::DeleteCaughtException();
    }
  }
  EXPECT_EQ(g_alive, 0);
  // Other exceptions pass through the call untouched; a null pointer too.
  bool caught = false;
  try {
    throw std::runtime_error("x");
  } catch (...) {
    qv::DeleteCaughtException();
    caught = true;
  }
  EXPECT_TRUE(caught);
  try {
    throw static_cast<CException*>(nullptr);
  } catch (...) {
    qv::DeleteCaughtException();
  }
}

}  // namespace
