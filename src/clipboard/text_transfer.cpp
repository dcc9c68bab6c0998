/*
 * A state machine for the requestor's side of one read. start resets it and asks for UTF8_STRING;
 * on_notify falls back to STRING or moves on to reading. on_property collects each property value
 * part by part, and on_value_end decides whether the read is finished, waits for an INCR piece, or
 * has failed. Each entry point returns next_ unchanged when the report does not fit the current
 * step, and every path into Done goes through finish.
 */
#include "clipboard/text_transfer.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "clipboard/latin1_text.hpp"

namespace hashgen {

TextTransfer::Next TextTransfer::start() {
    // Swapping with an empty string frees the buffer a previous large read left behind.
    std::string().swap(text_);
    result_.reset();
    incr_ = false;
    pieces_type_ = 0;
    value_started_ = false;
    reading_ = Reading::Reply;
    target_ = types_.utf8_string;
    return next_ = Next::Convert;
}

TextTransfer::Next TextTransfer::on_notify(bool property_set) {
    if (next_ != Next::Convert) {
        return next_;
    }
    if (!property_set) {
        // A refused UTF8_STRING request is retried as STRING; next_ stays Convert, so the X side
        // asks again.
        if (target_ == types_.utf8_string) {
            target_ = types_.string;
            return next_;
        }
        return finish(std::nullopt);  // no text on offer
    }
    reading_ = Reading::Reply;
    value_started_ = false;
    return next_ = Next::ReadProperty;
}

TextTransfer::Next TextTransfer::on_new_piece() {
    if (next_ != Next::WaitForPiece) {
        return next_;
    }
    value_started_ = false;
    return next_ = Next::ReadProperty;
}

TextTransfer::Next TextTransfer::fail() {
    if (next_ == Next::Done) {
        return next_;
    }
    return finish(std::nullopt);
}

TextTransfer::Next TextTransfer::on_property(const PropertyChunk& chunk) {
    if (next_ != Next::ReadProperty) {
        return next_;
    }
    if (!value_started_) {
        if (on_first_part(chunk) == Next::Done) {
            return next_;
        }
    } else if (chunk.type != value_type_ || chunk.format != value_format_) {
        return finish(std::nullopt);  // the owner changed it while we read it
    }
    // The INCR reply only announces a size; its data is never text.
    const bool announcement = reading_ == Reading::Reply && incr_;
    if (!announcement && !chunk.data.empty()) {
        const bool text_piece =
            reading_ == Reading::Reply || pieces_type_ == 0 || value_type_ == pieces_type_;
        if (value_format_ != 8 || !is_text(value_type_) || !text_piece) {
            return finish(std::nullopt);
        }
        if (append(chunk.data) == Next::Done) {
            return next_;
        }
    }
    if (!chunk.last) {
        return next_;
    }
    value_started_ = false;
    return on_value_end();
}

TextTransfer::Next TextTransfer::on_first_part(const PropertyChunk& chunk) {
    if (chunk.type == 0) {
        return finish(std::nullopt);  // the owner named a property it did not write
    }
    value_started_ = true;
    value_type_ = chunk.type;
    value_format_ = chunk.format;
    value_start_ = text_.size();
    // INCR is recognised only in the reply; a piece of that type later fails as not being text.
    if (reading_ == Reading::Reply && chunk.type == types_.incr) {
        incr_ = true;
        // The announced size is a lower bound the owner may not keep: it
        // only saves growing the text step by step, and may be refused.
        if (chunk.format == 32 && chunk.data.size() >= sizeof(std::uint32_t)) {
            std::uint32_t announced = 0;
            std::memcpy(&announced, chunk.data.data(), sizeof announced);
            try {
                // Capped at max_bytes_, so an announced 1 GiB reserves only 256 MiB under the
                // default limit.
                text_.reserve(std::min<std::size_t>(announced, max_bytes_));
            } catch (const std::bad_alloc&) {
            }
        }
    }
    return next_;
}

TextTransfer::Next TextTransfer::on_value_end() {
    if (reading_ == Reading::Reply) {
        if (incr_) {
            reading_ = Reading::Piece;  // the X side's deletion asks for the first piece
            return next_ = Next::WaitForPiece;
        }
        // An empty reply skips on_property's format check, so the format is checked here.
        if (value_format_ != 8) {
            return finish(std::nullopt);
        }
        return finish(as_utf8(value_type_, std::move(text_)));
    }
    if (text_.size() == value_start_) {
        // An empty piece ends the transfer; it carries the type too.
        return finish(as_utf8(pieces_type_ != 0 ? pieces_type_ : value_type_, std::move(text_)));
    }
    if (pieces_type_ == 0) {
        pieces_type_ = value_type_;
    }
    return next_ = Next::WaitForPiece;
}

TextTransfer::Next TextTransfer::append(std::string_view bytes) {
    // Written as a subtraction so it cannot overflow; text_.size() never exceeds max_bytes_.
    if (bytes.size() > max_bytes_ - text_.size()) {
        return finish(std::nullopt);
    }
    try {
        text_.append(bytes);
    } catch (const std::bad_alloc&) {
        return finish(std::nullopt);
    }
    return next_;
}

std::optional<std::string> TextTransfer::as_utf8(XId type, std::string bytes) const {
    if (type == types_.utf8_string) {
        return bytes;
    }
    if (type == types_.string) {
        try {
            // The text can double in size: 1 MiB of bytes above 0x7F becomes 2 MiB of UTF-8.
            return latin1_to_utf8(bytes);
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

TextTransfer::Next TextTransfer::finish(std::optional<std::string> text) {
    result_ = std::move(text);
    std::string().swap(text_);  // a failed large read keeps no memory
    // For example, 100 MiB reserved from an announcement that produced only 10 MiB of text is
    // shrunk.
    if (result_ && result_->capacity() / 2 > result_->size()) {
        // An announced size larger than what came.
        try {
            result_->shrink_to_fit();
        } catch (const std::bad_alloc&) {
        }
    }
    return next_ = Next::Done;
}

std::optional<std::string> TextTransfer::take_result() {
    // Before Done there is no result to hand out.
    if (next_ != Next::Done) {
        return std::nullopt;
    }
    return std::exchange(result_, std::nullopt);
}

}  // namespace hashgen
