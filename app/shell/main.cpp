// The program: the one application object and the entry point.
#include "app/shell/VexoApp.h"

CVexoApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
