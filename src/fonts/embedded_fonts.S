// The two font files, copied into the program at build time. The paths come
// from the build (HASHGEN_DEJAVU_SANS_TTF, HASHGEN_NOTO_SYMBOLS2_TTF).

    .section .rodata.hashgen_fonts, "a"

    .balign 16
    .global hashgen_dejavu_sans_ttf
    .type hashgen_dejavu_sans_ttf, @object
hashgen_dejavu_sans_ttf:
    .incbin HASHGEN_DEJAVU_SANS_TTF
    .global hashgen_dejavu_sans_ttf_end
hashgen_dejavu_sans_ttf_end:

    .balign 16
    .global hashgen_noto_symbols2_ttf
    .type hashgen_noto_symbols2_ttf, @object
hashgen_noto_symbols2_ttf:
    .incbin HASHGEN_NOTO_SYMBOLS2_TTF
    .global hashgen_noto_symbols2_ttf_end
hashgen_noto_symbols2_ttf_end:

    .section .note.GNU-stack, "", @progbits
