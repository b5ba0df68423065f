/*
 * Passes the arguments after the program name to CommandLine::Run and returns its exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "devservice/CommandLine.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return devservice::CommandLine::Run(args, std::cout, std::cerr);
}
