// VELLUX: a full-screen text editor on a 640 x 480, 16-colour screen.
#include "core/startup.hh"

int main(int argc, char** argv) { return vellux::run_editor(argc, argv); }
