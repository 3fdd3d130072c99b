#pragma once
// Reading a password from standard input: the one place quillmark-cli talks to a terminal.
#include <QByteArray>

// Reads the first line of standard input (without its line end; at most maxBytes + 1 bytes are
// kept, so a longer line shows as longer). When standard input is a terminal, "Password:" goes
// to standard error first and the terminal does not echo what is typed; its settings are put
// back on every path: the end of the line, the end of input, an error, and a signal that ends
// or stops the program (after a stop the prompt is shown again). From a pipe or file the line
// is read as it is, without a prompt. False only when reading fails.
bool readPasswordLine(QByteArray *password, qsizetype maxBytes);
