#pragma once

#include "app/app_state.hpp"
#include "app/services.hpp"

namespace hashgen {

// Each action touches the clipboard once; a clipboard failure changes nothing.
void copy_input_to_clipboard(AppState& state, Clipboard& clipboard);
void copy_output_to_clipboard(AppState& state, Clipboard& clipboard);
void paste_into_input(AppState& state, Clipboard& clipboard);

}  // namespace hashgen
