// The lowest library reaching up to "high" and across to "other": both
// uses are refused. A use of the C library is not the table's business.
#include <cstdio>
int High(int);
int Other();
int Low() { return High(1) + Other() + std::puts("low"); }
