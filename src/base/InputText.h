#pragma once
// Text a person gives on a command line or in a setting.
//
// Whole numbers as a person types them on a command line or in a setting, read one strict way:
// decimal digits only, or, where a value is an address in memory, "0x" (or "0X") and hexadecimal
// digits. No sign, no blanks before, after or inside, no other prefix, and at most 20 digits,
// so " 10", "10 ", "+10", "1e3" and "0x" are all refused.
#include <QString>

#include <cstdint>

enum class NumberBase {
    Decimal,        // "0".."9" only
    DecimalOrHex,   // decimal, or 0x followed by hexadecimal digits
};

// True with *value when text is such a number from min to max.
bool parseWholeNumber(const QString &text, NumberBase base, uint64_t min, uint64_t max, uint64_t *value);

// Why text was refused: "is not a number" or "is out of range (min to max)"; empty when it
// would be accepted. For messages that name the argument: "LOAD_ADDRESS ' 0x10' is not a number".
QString wholeNumberProblem(const QString &text, NumberBase base, uint64_t min, uint64_t max);

// text in single quotes for a message, with control characters, quotes and backslashes shown
// as \xNN escapes, so a value can neither break the line nor pass for something else.
QString quotedInput(const QString &text);
