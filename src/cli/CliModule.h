#pragma once
// glimmora-cli comes in two parts. The program itself (Launcher.cpp) links no Qt: a plain
// JPEG render (LightRender.cpp) runs in it without loading Qt's libraries, which would cost
// more than the whole render. Every other command is in the command module (CliMain.cpp and
// the Cmd*.cpp files with the suite's libraries), carried inside the program and loaded
// only when needed.

// The command module's entry: runs the command line as a whole program would.
extern "C" __attribute__((visibility("default"))) int GlimCliMain(int argc, char** argv);
