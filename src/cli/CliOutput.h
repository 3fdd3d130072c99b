#pragma once
// What quillmark-cli prints: plain text, or with --json, JSON on standard output. Every command
// reports through these functions, giving the JSON form and the plain text of one thing together,
// so that the two say the same:
//
//     reportField("cloudId", id, id + '\n');                    // JSON: "cloudId": "..."
//     reportItem("devices", searchedDeviceJson(...), line);     // JSON: one more element of "devices"
//     cliErr("quillmark-cli: no device answered\n");            // JSON: one more element of "errors"
//     cliWarn("quillmark-cli: 10.0.0.5 answers ...\n");         // JSON: one more element of "warnings"
//
// Plain: texts go to standard output, errors and warnings to standard error, as given.
// JSON: standard output carries JSON only; anything else written to it (the progress lines of a
// ping, say) goes to standard error. A command prints in one of two forms (JsonForm):
//  - Document: one JSON object when the command ends:
//      {"command": "search", "exit": 0, "errors": [], "warnings": [], "devices": [...], ...}
//  - Lines (commands that report as they go): one object per line, each at once: an item as
//      {"event": LIST, ...its members}, a message as {"event": "error"|"warning", "text": "..."},
//    and last {"event": "end", ...} with the members of the document above (items excepted).
// "exit" is the process's exit status; "errors" and "warnings" hold what the plain output writes
// on standard error, one line each (and the failures a plain result line tells, see
// reportOutcome): a command that fails always names the failure in "errors". Plain text printed with cliOut and no field of its own lands
// in the list "text". docs/cli-json.md lists every command's members.
//
// All of these may be called from any thread.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

enum class JsonForm { Document,
                      Lines };

// Whether args (a command's words) ask for JSON: --json before any "--".
bool asksForJson(const QStringList &args);

// Starts the report of one command (main() calls it before the command runs).
void beginReport(const QString &command, bool json, JsonForm form);
bool jsonOutput();
JsonForm jsonForm();

// A member of the document (a later call with the same name replaces it); plainText is printed
// as it is in plain mode (nothing when empty).
void reportField(const QString &name, const QJsonValue &value, const QString &plainText = QString());
// One more element of the list `list`: appended to the document's array `list`, or printed at
// once as a line of its own in the Lines form.
void reportItem(const QString &list, const QJsonObject &item, const QString &plainText = QString());

// An outcome of the command's work: the member name = {"ok": ok, "text": text[, "code": code]},
// and in plain mode the text on a line of standard output, as the commands have always printed
// their results ("Login Success", "Reboot Failed", ...). A failed outcome's text is also one of
// the "errors" in JSON, so that every failure names itself there.
void reportOutcome(const QString &name, bool ok, const QString &text, std::optional<int> code = std::nullopt);
// A failure the plain output tells on standard output in its own way (a status line): in JSON
// one more element of "errors", nothing in plain mode.
void reportFailure(const QString &text);

// Plain text for standard output (UTF-8). In JSON mode each line goes to the list "text".
void cliOut(const QString &text);
// An error, for standard error. In JSON mode each line goes to "errors".
void cliErr(const QString &text);
// A warning that does not change the outcome, for standard error; "warnings" in JSON mode.
void cliWarn(const QString &text);

// Ends the command: in JSON mode prints the document (or the last line) with exitCode.
// Returns exitCode.
int finishReport(int exitCode);
