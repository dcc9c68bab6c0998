// Helper program for the long-text tests: the Text Hash screen in headless
// frames, in a process of its own under a capped address space.
//
//   text_box_probe <text file> [shortcut]
//
// Puts the file's text on the clipboard, presses Paste (with "shortcut":
// clicks into the input box and presses Ctrl+V, then does the same in the
// "Expected:" box), draws frames with the input box unfocused, clicks into
// the box and draws more, then presses SHA-256 and prints "digest <hex>".

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/headless_ui.hpp"

namespace {

#if defined(__SANITIZE_ADDRESS__)
std::uint64_t address_space_in_use() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}
#endif

// 2 GiB for the whole process; a sanitizer's shadow memory is reserved at
// start, so there the cap lies 3 GiB above what is already in use.
void cap_address_space() {
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
#if defined(__SANITIZE_ADDRESS__)
    const rlim_t cap = address_space_in_use() + 3 * kGiB;
#else
    const rlim_t cap = 2 * kGiB;
#endif
    const rlimit limit{cap, cap};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) {
        std::perror("setrlimit");
        std::exit(2);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool shortcut = argc == 3 && std::string(argv[2]) == "shortcut";
    if (argc != 2 && !shortcut) {
        std::fprintf(stderr, "usage: text_box_probe <text file> [shortcut]\n");
        return 2;
    }
    cap_address_space();
    // The headless frames copy the box's text into their record every frame:
    // keep those 50 MB blocks on the heap for reuse instead of mapping and
    // faulting in fresh pages each time.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    std::ifstream file(argv[1], std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};

    hashgen::test_support::HeadlessUi ui;
    ui.clipboard.contents = std::move(text);
    if (shortcut) {
        for (const char* id : {"input", "expected"}) {
            ui.frame();
            const hashgen::WidgetRecord* box = ui.find_text_box(id);
            if (box == nullptr) {
                return 3;
            }
            ui.click_at(box->rect);
            ui.press_key(ImGuiKey_V, true);
            ui.frames(2);
        }
        if (ui.state.expected_hash != ui.state.input_text) {
            return 4;
        }
    } else if (!ui.click("Paste", hashgen::WidgetKind::Button)) {
        return 3;
    }
    ui.clipboard.contents.reset();
    ui.frames(3);
    const hashgen::WidgetRecord* box = ui.find_text_box("input");
    if (box == nullptr) {
        return 3;
    }
    ui.click_at(box->rect);
    ui.frames(3);
    if (!ui.click("SHA-256", hashgen::WidgetKind::Button)) {
        return 3;
    }
    std::printf("digest %s\n", ui.state.output_text.c_str());
    return 0;
}
