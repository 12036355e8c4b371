// Test main of the platform layer's tests: a private settings folder and
// the platform's resets at the end; nothing of the system above it starts.
#include "tests/support/TestEnvironment.h"

int main(int argc, char** argv) { return qvtest::RunTests(argc, argv, {}); }
