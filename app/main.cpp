/*
 * Hands the arguments to numkit_main and returns its exit status.
 */
#include "app/numkit.h"

int main(int argc, char** argv) { return numkit_main(argc, argv); }
