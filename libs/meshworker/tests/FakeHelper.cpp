// Stand-in helper for the failure tests; the switch argument picks the fault.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "exit-at-once") {
        return 1; // never reads its input
    }
    const std::string request((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    if (mode == "abort") {
        std::abort();
    }
    if (mode == "reply-then-fail") {
        std::cout << "partial";
        return 3;
    }
    return 1;
}
