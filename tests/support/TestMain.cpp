// Test main of the programs that test the libraries above core: the whole
// system's start-up, once and again after every reset.
#include "plugin/AppStartUp.h"
#include "tests/support/TestEnvironment.h"

int main(int argc, char** argv) { return qvtest::RunTests(argc, argv, {&qv::AppStartUp, &qv::AppExit}); }
