/*
 * Hands the command line to `run` and exits with its result.
 */
#include "app/run.hpp"

int main(int argc, char** argv) {
    return quillnest::run(argc, argv);
}
