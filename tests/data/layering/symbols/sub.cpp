// Uses "high" and a symbol that "high" and "other" both define: allowed,
// as "high" is one of the libraries it may use.
int High(int);
int Shared();
int Sub() { return High(2) + Shared(); }
