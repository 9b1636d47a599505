// The command module (CliModule.h) built beside the program, taken into it as data. The
// build names the module's file in GLIM_CLI_MODULE and rebuilds this file when it changes.
#ifndef GLIM_CLI_MODULE
#error "GLIM_CLI_MODULE names the command module to carry"
#endif

__asm__(".section .rodata\n"
        ".balign 64\n"
        ".global GlimCliModuleStart\n"
        "GlimCliModuleStart:\n"
        ".incbin \"" GLIM_CLI_MODULE "\"\n"
        ".global GlimCliModuleEnd\n"
        "GlimCliModuleEnd:\n"
        ".byte 0\n"
        ".previous\n");
