// What the text boxes make of bytes they cannot show (text from another
// program's clipboard, or set by code): any bytes.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/text_box/utf8_text.hpp"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The bytes a well-formed sequence may have after `lead` (Unicode Table 3-7):
// how many, and the range of the first of them; 0 for a byte that starts none.
struct Lead {
    std::size_t tail = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
};

Lead lead_of(std::uint8_t byte) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        return {1};
    }
    if (byte == 0xE0) {
        return {2, 0xA0, 0xBF};
    }
    if (byte == 0xED) {
        return {2, 0x80, 0x9F};
    }
    if (byte >= 0xE1 && byte <= 0xEF) {
        return {2};
    }
    if (byte == 0xF0) {
        return {3, 0x90, 0xBF};
    }
    if (byte == 0xF4) {
        return {3, 0x80, 0x8F};
    }
    if (byte >= 0xF1 && byte <= 0xF3) {
        return {3};
    }
    return {};
}

// The Unicode recommendation, written out plainly: each maximal subpart of
// an ill-formed sequence is one U+FFFD, and so is NUL.
std::string reference(std::string_view bytes) {
    std::string out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto byte = static_cast<std::uint8_t>(bytes[at]);
        if (byte >= 0x01 && byte <= 0x7F) {
            out += bytes[at++];
            continue;
        }
        const Lead lead = lead_of(byte);
        std::size_t matched = 0;
        while (matched < lead.tail && at + 1 + matched < bytes.size()) {
            const auto next = static_cast<std::uint8_t>(bytes[at + 1 + matched]);
            const std::uint8_t low = matched == 0 ? lead.low : 0x80;
            const std::uint8_t high = matched == 0 ? lead.high : 0xBF;
            if (next < low || next > high) {
                break;
            }
            ++matched;
        }
        if (lead.tail > 0 && matched == lead.tail) {
            out += bytes.substr(at, 1 + matched);
        } else {
            out += "\xEF\xBF\xBD";
        }
        at += 1 + matched;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string shown = hashgen::showable_utf8(bytes);
    check(shown == reference(bytes));
    check(hashgen::is_showable_utf8(shown));
    check(hashgen::is_showable_utf8(bytes) == (shown == bytes));
    check(hashgen::showable_utf8(shown) == shown);
    std::string field(bytes);
    check(hashgen::make_showable(field) == (shown != bytes));
    check(field == shown);

    // The toolkit reads the text both ways the boxes use: its editor turns
    // it into wide characters and back, its drawing decodes it character by
    // character. Both see exactly the field's characters.
    std::vector<ImWchar> wide(shown.size() + 1);
    const char* rest = nullptr;
    const int characters = ImTextStrFromUtf8(wide.data(), static_cast<int>(wide.size()),
                                             shown.data(), shown.data() + shown.size(), &rest);
    check(rest == shown.data() + shown.size());
    std::string back(shown.size() + 1, '\0');
    const int written = ImTextStrToUtf8(back.data(), static_cast<int>(back.size()), wide.data(),
                                        wide.data() + characters);
    check(std::string_view(back.data(), static_cast<std::size_t>(written)) == shown);
    std::size_t at = 0;
    int decoded = 0;
    while (at < shown.size()) {
        unsigned int c = 0;
        const int length = ImTextCharFromUtf8(&c, shown.data() + at, shown.data() + shown.size());
        check(length > 0);
        check(c == wide[static_cast<std::size_t>(decoded)]);
        at += static_cast<std::size_t>(length);
        ++decoded;
    }
    check(at == shown.size() && decoded == characters);
    return 0;
}
