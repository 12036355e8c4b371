// Uses "low" below it; defines Shared weakly, as inline functions and
// templates are defined in every library that uses them.
int Low();
int High(int x) { return Low() + x; }
__attribute__((weak)) int Shared() { return 3; }
