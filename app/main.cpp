// pomu-plus: the game on the desktop.

#include <string>
#include <vector>

#include "Program.h"

int main(int argc, char** argv) {
    return runProgram(std::vector<std::string>(argv + 1, argv + argc));
}
