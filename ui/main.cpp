/*
 * Entry point: runs the program through RunTextcrypt and returns its exit code.
 */
#include "ui/process/app_start.h"

int main(int argc, char** argv) {
  return ui::RunTextcrypt(argc, argv);
}
