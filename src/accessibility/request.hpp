#pragma once

#include <string>

namespace hashgen::accessibility {

// What a screen reader asked of a widget; the loop applies it in the next
// frame. Edits are applied in the order asked, each to the text the one
// before produced, so they hold positions, not whole texts.
struct Request {
    enum class Kind {
        Press,       // as a mouse click would
        SetText,     // replace a text box's contents with `text`
        InsertText,  // insert `text` before character `start`
        DeleteText,  // remove characters `start` to `end` (-1: the end)
        Select,      // select characters `start` to `end`, the caret at `end`;
                     // equal: only put the caret there
    };
    Kind kind = Kind::Press;
    std::string key;  // the widget's key in the record
    std::string text;
    long start = 0;  // characters (code points), as screen readers count them
    long end = -1;
};

}  // namespace hashgen::accessibility
