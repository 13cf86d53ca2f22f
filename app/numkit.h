#pragma once

// numkit's entry: --help and --version, otherwise the session on the terminal.
int numkit_main(int argc, char** argv);
