// A shared object that stands apart; it defines Shared as well.
int Other() { return 2; }
__attribute__((weak)) int Shared() { return 4; }
