#pragma once

namespace hashgen {

using XId = unsigned long;  // Xlib's Window, Atom and Time, without Xlib's headers

}  // namespace hashgen
