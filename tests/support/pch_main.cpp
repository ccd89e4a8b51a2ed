// The program that builds the tests' precompiled headers; it runs nothing.
int main() { return 0; }
