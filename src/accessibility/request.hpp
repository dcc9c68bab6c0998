#pragma once

#include <string>

namespace hashgen::accessibility {

// What a screen reader asked of a widget; the loop applies it in the next frame.
struct Request {
    enum class Kind {
        Press,    // as a mouse click would
        SetText,  // replace a text box's contents
    };
    Kind kind = Kind::Press;
    std::string key;  // the widget's key in the record
    std::string text;
};

}  // namespace hashgen::accessibility
