/* The built-in font, embedded so that programs need no font file beside them. */
    .section .rodata
    .global plat_font_ttf
    .global plat_font_ttf_end
    .balign 16
plat_font_ttf:
    .incbin PLATFORM_FONT_FILE
plat_font_ttf_end:
    .byte 0
    .section .note.GNU-stack,"",@progbits
