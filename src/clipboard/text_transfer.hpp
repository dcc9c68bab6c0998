#pragma once

// The requestor's side of reading one selection's text (ICCCM), with no X
// in it: the X side reports what came from the owner and does what the
// answer asks next. Asks for UTF8_STRING, then STRING (Latin-1, converted),
// and takes large texts in pieces (INCR). Any report in any order is safe:
// one that does not fit the current step is ignored.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "clipboard/x_id.hpp"

namespace hashgen {

// One part of a property's value as XGetWindowProperty returns it.
struct PropertyChunk {
    XId type = 0;  // 0 (None): the property does not exist
    int format = 0;
    // Format 8: the bytes; 32: the items as 4-byte host-order numbers; 16: 2-byte.
    std::string_view data;
    bool last = true;  // nothing of the value comes after this part
};

class TextTransfer {
  public:
    // A larger text fails: the owner may be sending without end.
    static constexpr std::size_t kMaxBytes = std::size_t{256} << 20;

    struct Types {
        XId utf8_string = 0, string = 0, incr = 0;
    };

    // What the X side does next.
    enum class Next {
        Convert,       // ask the owner to convert the selection to target(), then await on_notify
        ReadProperty,  // read the property's value from the start, part by part
        WaitForPiece,  // await a new value of the property: the owner's next piece
        Done,          // take_result()
    };

    explicit TextTransfer(Types types, std::size_t max_bytes = kMaxBytes)
        : types_(types), max_bytes_(max_bytes) {}

    Next start();
    Next next() const { return next_; }
    XId target() const { return target_; }

    // The owner answered the conversion to target(): it wrote the property,
    // or (property_set false) it refused.
    Next on_notify(bool property_set);
    // A part of the property's value, in order. After the last part the X
    // side deletes the property: that asks an INCR owner for the next piece.
    Next on_property(const PropertyChunk& chunk);
    // The property has a new value.
    Next on_new_piece();
    // The owner stalled, the time is up, or the property cannot be read.
    Next fail();

    // The text of the read once Done (nullopt: it failed).
    std::optional<std::string> take_result();

  private:
    enum class Reading { Reply, Piece };

    Next on_first_part(const PropertyChunk& chunk);
    Next on_value_end();
    Next append(std::string_view bytes);
    Next finish(std::optional<std::string> text);
    std::optional<std::string> as_utf8(XId type, std::string bytes) const;
    bool is_text(XId type) const { return type == types_.utf8_string || type == types_.string; }

    Types types_;
    std::size_t max_bytes_;
    Next next_ = Next::Done;
    XId target_ = 0;
    // The property value being read: what it is, its type and format, and
    // where it starts in text_.
    Reading reading_ = Reading::Reply;
    bool value_started_ = false;
    XId value_type_ = 0;
    int value_format_ = 0;
    std::size_t value_start_ = 0;
    bool incr_ = false;    // the reply announced pieces
    XId pieces_type_ = 0;  // the type of the first non-empty piece
    std::string text_;     // the reply's bytes, or the pieces so far
    std::optional<std::string> result_;
};

}  // namespace hashgen
