#include "low/Low.h"

// A lower library reaching up through a crossing the table names: allowed.
#include "high/High.h"
int Bridge() { return High(); }
