#include <cstdio>

int main() {
  std::fputs("voltamperix: the terminal front end is not built yet\n", stderr);
  return 1;
}
