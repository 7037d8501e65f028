// Exits with the number given as its first argument (0 without one).
#include <cstdlib>

int main(int argc, char** argv) {
    return argc > 1 ? static_cast<int>(std::strtoll(argv[1], nullptr, 0)) : 0;
}
