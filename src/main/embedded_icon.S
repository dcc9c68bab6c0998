// The window icon (a 64x64 RGBA PNG), copied into the program at build time.
// The path comes from the build (HASHGEN_WINDOW_ICON_PNG).

    .section .rodata.hashgen_icon, "a"

    .balign 16
    .global hashgen_window_icon_png
    .type hashgen_window_icon_png, @object
hashgen_window_icon_png:
    .incbin HASHGEN_WINDOW_ICON_PNG
    .global hashgen_window_icon_png_end
hashgen_window_icon_png_end:

    .section .note.GNU-stack, "", @progbits
