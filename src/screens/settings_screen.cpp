/*
 * Draws the memory buffer settings page each frame from AppState: a status line for the current
 * allocation, two rows of size choices that write selected_buffer_mb, an allocate row that calls
 * start_allocation, and fixed guide and warning text. The page only reads the allocation fields
 * (is_allocating, work_buffer, allocated_buffer_mb, buffer_status). It changes only the selected
 * size and starts allocations. While is_allocating is set, the choices get false as their third
 * argument and the button gives way to a spinner.
 */
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "app/app_state.hpp"
#include "app/frame_context.hpp"
#include "buffer/buffer_actions.hpp"
#include "screens/screens.hpp"

namespace hashgen {

namespace {

// A caption to show and the size in MB that picking it stores; only mb is compared and stored, so
// "1 GB" selects 1024.
struct BufferSizeChoice {
    const char* caption;
    std::uint64_t mb;
};

constexpr std::array<BufferSizeChoice, 4> kSmallBuffers{{
    {"16 MB", 16},
    {"32 MB", 32},
    {"64 MB", 64},
    {"128 MB", 128},
}};

constexpr std::array<BufferSizeChoice, 4> kLargeBuffers{{
    {"256 MB", 256},
    {"512 MB", 512},
    {"1 GB", 1024},
    {"2 GB", 2048},
}};

constexpr std::array kSizeGuide{
    "• 16-64 MB: Good for most systems and files",
    "• 128-256 MB: Better performance for large files (1GB+)",
    "• 512MB-1GB: Maximum performance for very large files",
    "• 2GB: Extreme performance (requires 8GB+ system RAM)",
};

constexpr std::array kBufferWarnings{
    "⚠ Memory must be allocated before file hashing",
    "⚠ Larger buffers dramatically improve speed but use more RAM",
    "⚠ If allocation fails, try a smaller buffer size",
};

// is_allocating is checked before work_buffer, so the spinner shows during an allocation whether
// or not an older buffer is still held.
void buffer_state_line(const AppState& state, Ui& ui) {
    if (state.is_allocating) {
        ui.align_row_text_to_frames();
        ui.spinner();
        ui.same_line();
        ui.label("Allocating memory...", kYellow);
    } else if (!state.work_buffer) {
        ui.label("✗ No memory allocated - file hashing disabled", kRed);
    } else {
        ui.label("✓ " + std::to_string(state.allocated_buffer_mb) + " MB allocated and ready",
                 kGreen);
    }
}

// Each choice is highlighted when its mb equals selected_buffer_mb.
void size_choice_row(AppState& state, Ui& ui, const char* row_label,
                     std::span<const BufferSizeChoice> choices) {
    ui.label(row_label);
    ui.horizontal_space(10.0f);
    bool first = true;
    for (const BufferSizeChoice& choice : choices) {
        // Every choice after the first goes on the same line as the one before it.
        if (!first) {
            ui.same_line();
        }
        first = false;
        // Read per choice: a click earlier in this frame already moves the
        // highlight for the choices drawn after it.
        ui.describe_next(WidgetRole::Choice);
        if (ui.selectable(choice.caption, state.selected_buffer_mb == choice.mb,
                          !state.is_allocating)) {
            state.selected_buffer_mb = choice.mb;
        }
    }
}

void allocate_row(AppState& state, Ui& ui) {
    ui.align_row_text_to_frames();
    ui.label("Selected: " + std::to_string(state.selected_buffer_mb) + " MB");
    ui.horizontal_space(20.0f);
    // While allocating, the spinner replaces the button and the row returns early, so
    // start_allocation cannot be asked for again until the flag clears.
    if (state.is_allocating) {
        ui.spinner();
        ui.same_line();
        ui.label("Allocating...");
        return;
    }
    // True only when a buffer exists at the selected size: 64 MB allocated with 64 selected gives
    // "Re-allocate Memory", while selecting 128 gives "Allocate Memory"; both captions call
    // start_allocation.
    const bool same_size_ready =
        state.work_buffer && state.allocated_buffer_mb == state.selected_buffer_mb;
    // One button under either caption, so the keyboard focus stays on it.
    ui.describe_next(WidgetRole::Plain, "allocate");
    if (ui.button(same_size_ready ? "Re-allocate Memory" : "Allocate Memory")) {
        start_allocation(state);
    }
}

}  // namespace

void settings_screen(AppState& state, FrameContext& frame) {
    Ui& ui = frame.ui;
    ui.heading("Memory Buffer Settings");
    ui.space(10.0f);
    ui.label("Current Memory Allocation:");
    ui.separator();
    ui.space(5.0f);
    buffer_state_line(state, ui);
    // The status text is shown as AppState holds it, below the state line.
    ui.label(state.buffer_status);
    ui.space(15.0f);

    ui.label("Select Buffer Size:");
    ui.separator();
    ui.space(10.0f);
    size_choice_row(state, ui, "Small buffers:", kSmallBuffers);
    ui.space(5.0f);
    size_choice_row(state, ui, "Large buffers:", kLargeBuffers);
    ui.space(15.0f);
    allocate_row(state, ui);
    ui.space(15.0f);

    ui.label("Buffer Size Guide:");
    ui.separator();
    ui.space(5.0f);
    for (const char* line : kSizeGuide) {
        ui.label(line);
    }
    ui.space(5.0f);
    for (const char* line : kBufferWarnings) {
        ui.label(line);
    }
}

}  // namespace hashgen
