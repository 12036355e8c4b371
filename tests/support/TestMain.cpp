// Test main shared by every test program: runs the system's start-up once
// and gives each test a fresh temporary settings folder.
#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new qvtest::GlobalEnvironment);
  ::testing::UnitTest::GetInstance()->listeners().Append(new qvtest::StartUpBeforeEachTest);
  return RUN_ALL_TESTS();
}
