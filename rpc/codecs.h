#ifndef KESTREVANE_RPC_CODECS_H
#define KESTREVANE_RPC_CODECS_H

#include "hal/PinNames.h"

namespace kestrevane {

// Text forms of arguments and results. Nothing here reports an error: text that holds no value
// of the wanted type gives its default (0, 0.0, NC, null). No read goes past the text's NUL.

// Skips blanks, then at most one ',' or '?' and the blanks behind it.
const char* next_arg(const char* text);

// Decodes one argument that starts exactly at `text`; `*next` (when next is non-null) receives
// the position behind it. Defined for int, unsigned short, float, PinName and const char*.
// A const char* value is a new char[] owned by the caller, or null.
template<class T>
T parse_arg(const char* text, const char** next);

template<> int parse_arg<int>(const char* text, const char** next);
template<> unsigned short parse_arg<unsigned short>(const char* text, const char** next);
template<> float parse_arg<float>(const char* text, const char** next);
template<> PinName parse_arg<PinName>(const char* text, const char** next);
template<> const char* parse_arg<const char*>(const char* text, const char** next);

// One character, plain or as a backslash escape; the code is an unsigned byte.
char parse_char(const char* text, const char** next);

// The pin word at `text` (non-empty) as a port pin, or NC.
PinName parse_pins(const char* text);

// Writes `value` as text into `result`; does nothing when `result` is null.
template<class T>
void write_result(T value, char* result);

template<> void write_result<int>(int value, char* result);
template<> void write_result<float>(float value, char* result);
template<> void write_result<unsigned short>(unsigned short value, char* result);
template<> void write_result<const char*>(const char* value, char* result);

}  // namespace kestrevane

#endif
