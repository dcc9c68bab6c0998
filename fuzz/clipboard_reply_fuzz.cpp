// What a read of another program's clipboard makes of that program's
// answers: any sequence of notices, property values (any type, format,
// parts and sizes, INCR announcements and pieces), stalls and restarts.
//
// Input: one byte for the size limit ((byte + 1) * 16), then reports, each
// a byte (modulo 6): 0 notice of a written property, 1 refusal, 2 a part of
// the property's value, 3 a new piece, 4 a stall, 5 a new read. A part is
// followed by a byte (bits 0-2 type: none, UTF8_STRING, STRING, INCR,
// others; bits 3-4 format: 8, 16, 32, 0; bit 5: the last part), a length
// byte and that many bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "clipboard/latin1_text.hpp"
#include "clipboard/text_transfer.hpp"

namespace {

using hashgen::PropertyChunk;
using hashgen::TextTransfer;
using hashgen::XId;
using Next = TextTransfer::Next;

constexpr XId kUtf8 = 1, kString = 2, kIncr = 3;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ == size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string_view bytes(std::size_t count) {
        count = std::min(count, size_ - at_);
        const std::string_view out(reinterpret_cast<const char*>(data_ + at_), count);
        at_ += count;
        return out;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// What the transfer took in since its start: the text parts it was asked
// to read, by type. A text comes only from parts of one type, all of them.
struct Taken {
    std::string utf8, latin1;
    bool other = false;  // bytes of another type or format were taken in

    void clear() { *this = {}; }
};

// A finished read gave `text`: it must be exactly what came, in order.
void check_result(const std::optional<std::string>& text, const Taken& taken,
                  std::size_t max_bytes) {
    if (!text) {
        return;
    }
    check(text->size() <= 2 * max_bytes);  // Latin-1 takes up to two bytes in UTF-8
    check(taken.utf8.empty() || taken.latin1.empty());
    if (!taken.latin1.empty()) {
        check(*text == hashgen::latin1_to_utf8(taken.latin1));
    } else {
        check(*text == taken.utf8);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    const std::size_t max_bytes = (std::size_t{input.byte()} + 1) * 16;
    TextTransfer transfer({kUtf8, kString, kIncr}, max_bytes);
    Taken taken;
    check(transfer.start() == Next::Convert);

    while (!input.empty()) {
        const Next before = transfer.next();
        Next after = before;
        const int report = input.byte() % 6;
        switch (report) {
            case 0:
                after = transfer.on_notify(true);
                check(before != Next::Convert || after == Next::ReadProperty);
                break;
            case 1:
                after = transfer.on_notify(false);
                check(before != Next::Convert || after == Next::Convert || after == Next::Done);
                break;
            case 2: {
                const std::uint8_t shape = input.byte();
                constexpr XId kTypes[] = {0, kUtf8, kString, kIncr, 20, 21, 22, 23};
                constexpr int kFormats[] = {8, 16, 32, 0};
                const PropertyChunk chunk{kTypes[shape & 7], kFormats[(shape >> 3) & 3],
                                          input.bytes(input.byte()), (shape & 0x20) != 0};
                after = transfer.on_property(chunk);
                if (before == Next::ReadProperty && !chunk.data.empty()) {
                    if (chunk.format == 8 && chunk.type == kUtf8) {
                        taken.utf8 += chunk.data;
                    } else if (chunk.format == 8 && chunk.type == kString) {
                        taken.latin1 += chunk.data;
                    } else if (chunk.type != kIncr) {
                        taken.other = true;
                    }
                }
                if (before == Next::ReadProperty && !chunk.last) {
                    check(after == Next::ReadProperty || after == Next::Done);
                }
                if (before == Next::ReadProperty && chunk.last) {
                    check(after != Next::ReadProperty);
                }
                break;
            }
            case 3:
                after = transfer.on_new_piece();
                check(before != Next::WaitForPiece || after == Next::ReadProperty);
                break;
            case 4:
                after = transfer.fail();
                check(after == Next::Done);
                break;
            case 5:
                after = transfer.start();
                check(after == Next::Convert);
                taken.clear();
                break;
        }
        check(transfer.next() == after);
        // Once done, a read stays done until the next start.
        check(before != Next::Done || after == Next::Done || report == 5);
        if (after == Next::Done && before != Next::Done) {
            const std::optional<std::string> text = transfer.take_result();
            check(!text || !taken.other);
            check_result(text, taken, max_bytes);
            check(transfer.take_result() == std::nullopt);
        }
    }
    return 0;
}
