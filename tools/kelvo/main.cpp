/*
 * Hands the command line to the runner without a built-in game.
 */
#include "KelvoRunner.h"

int main(int argc, char **argv)
{
    return KelvoRunner::main(argc, argv);
}
