#include "main/run_app.hpp"

// Takes no arguments and reads no configuration.
int main() {
    hashgen::end_process(hashgen::run_app(nullptr));
}
