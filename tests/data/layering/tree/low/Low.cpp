#include "low/Low.h"

#include "Low.h"
// A lower library reaching up: refused.
#include "high/High.h"
#include "Missing.h"
int Low() { return 0; }
