/* Entry points of a compiler library (dll/qoi.so, dll/qoe.so, dll/qoa.so).
 *
 * Every library exports exactly these three functions with C linkage. Texts going in are
 * NUL-terminated and owned by the caller; the library copies them at entry and keeps no pointer.
 * Out-texts (arguments 14 and 15) are caller buffers of ZUL_COMPILE_TEXT_BUFFER bytes: the library
 * writes at most 255 characters and a NUL. "Word" arguments are 32 bits of which the low 16 are read.
 */
#ifndef ZUL_COMPILER_API_H
#define ZUL_COMPILER_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    ZUL_COMPILE_TEXT_BUFFER = 256,   /* size of the out-text buffers 14 and 15 */
    ZUL_COMPILE_VERSION_BUFFER = 26, /* what callers pass to GET_VERSION32 */
    ZUL_STATUS_NO_ERROR = 147,       /* argument 21 after a clean compile */
    ZUL_STATUS_CANNOT_OPEN = 13,     /* argument 21: a file the compile reads (source, include, device
                                        database) is missing, cannot be read or is damaged */
    ZUL_STATUS_CANNOT_WRITE = 114,   /* argument 21: a file the compile writes cannot be written */
    ZUL_PROGRESS_PROTOCOL = 0x2143   /* argument 18 on entry: progress reports on */
};

/* Progress callback: (show, text, code).
 * show: 1 a line to display, 0 a notification without text, 2 a heading; for codes 101 and 102 the
 * percentage of the bar. text: NUL-terminated or NULL. code: what the text is (10 compiling, 80 HEX
 * file written, 213 every 64 source lines, 21 end ...). */
typedef void (*TCompileStatusProc)(uint32_t show, const char* text, uint32_t code);

typedef void (*COMPILE_FN)(const char* sourcePath,         /*  1 C source, normally with its extension */
                           const char* compilerDir,        /*  2 install folder, ending with a separator */
                           const char* includeDirs,        /*  3 include folders separated by ";" */
                           const char* defaultIncludeDirs, /*  4 used when argument 3 is empty */
                           const char* defines,            /*  5 NAME=value entries, each ended by a TAB */
                           uint32_t debugKind,             /*  6 1 COD, 2 MAP, 3 expanded COD, 4 COFF, else none */
                           uint32_t hexKind,               /*  7 0 INHX32, 1 INHX16, 2 binary, 255 none */
                           uint32_t listingFormat,         /*  8 0..3, 255 none */
                           uint32_t errorFormat, /*  9 line style in the low bits; bit 14 warnings; bit 15 all errors */
                           uint32_t optimization, /* 10 optimization level */
                           uint32_t outputFlags,  /* 11 bit 0 .TRE, 1 .STA, 3 keep .$$$, 4 no .PJT, 5 no .SYM, 6 ICD */
                           const char* hexExtension,     /* 12 without the dot */
                           const char* listingExtension, /* 13 without the dot */
                           char* firstErrorText,         /* 14 out: message of the first error, or the memory summary */
                           char* firstErrorFile,         /* 15 out: file of the first error, "" when none */
                           uint16_t* line,               /* 16 out */
                           uint16_t* column,             /* 17 out */
                           uint16_t* protocolOrLastColumn, /* 18 in: protocol word; out: last column */
                           uint16_t* deviceId,             /* 19 out: processor id of the compiled part */
                           TCompileStatusProc progress,    /* 20 */
                           uint16_t* status);              /* 21 out: error code of the first error, 147 when none */

typedef uint16_t (*GET_LINES_FN)(void);
typedef void (*GET_VERSION32_FN)(char* buffer);

#if defined(ZUL_COMPILER_LIBRARY)
#define ZUL_EXPORT __attribute__((visibility("default")))
ZUL_EXPORT void COMPILE(const char* sourcePath, const char* compilerDir, const char* includeDirs,
                        const char* defaultIncludeDirs, const char* defines, uint32_t debugKind, uint32_t hexKind,
                        uint32_t listingFormat, uint32_t errorFormat, uint32_t optimization, uint32_t outputFlags,
                        const char* hexExtension, const char* listingExtension, char* firstErrorText,
                        char* firstErrorFile, uint16_t* line, uint16_t* column, uint16_t* protocolOrLastColumn,
                        uint16_t* deviceId, TCompileStatusProc progress, uint16_t* status);
ZUL_EXPORT uint16_t GET_LINES(void);
ZUL_EXPORT void GET_VERSION32(char* buffer);
#endif

#ifdef __cplusplus
}
#endif

#endif
