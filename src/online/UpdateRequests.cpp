/*
 * Builds the request bodies as flat JSON objects of string members in a fixed order, escaping
 * every value. A body of kRequestBufferSize bytes or more is refused, so it fits the buffer with
 * its NUL. jsonEscaped re-encodes its input through QString first, so malformed UTF-8 never
 * reaches the body.
 */
#include "online/UpdateRequests.h"

#include <QString>

#include <cstdio>
#include <initializer_list>
#include <utility>

namespace {

using Member = std::pair<const char *, std::string>;

bool buildObject(std::initializer_list<Member> members, std::string *body)
{
    std::string text = "{";
    for (const Member &m : members) {
        // text holds only "{" before the first member, so a size above 1 means a member precedes
        // and a comma is due.
        if (text.size() > 1)
            text += ',';
        text += '"';
        text += m.first;
        text += "\":\"";
        text += jsonEscaped(m.second);
        text += '"';
    }
    text += '}';
    // The >= keeps one byte for the terminating NUL, so a 4096-byte body is refused; on refusal
    // *body is left unchanged.
    if (text.size() >= kRequestBufferSize)
        return false;
    *body = std::move(text);
    return true;
}

const char *manualText(int manual)
{
    return manual ? "True" : "False";
}

}   // namespace

std::string jsonEscaped(const std::string &text)
{
    // The round trip through QString replaces each malformed UTF-8 sequence with U+FFFD before
    // escaping.
    const QByteArray utf8 = QString::fromUtf8(text.data(), qsizetype(text.size())).toUtf8();
    std::string out;
    out.reserve(size_t(utf8.size()));
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out;
}

bool BuildReq(const std::string &uuid, const std::string &devId, int devType,
              const std::string &curVersion, int expectImportant, const std::string &language,
              int manual, std::string *body)
{
    static const char *const kTypes[] = {"IPC", "DVR", "NR"};
    // The range check runs before kTypes is indexed by devType.
    if (devType < 0 || devType > 2 || expectImportant < 0 || expectImportant > 1 || manual < 0
        || manual > 1)
        return false;
    return buildObject({{"UUID", uuid},
                        {"DevID", devId},
                        {"DevType", kTypes[devType]},
                        {"CurVersion", curVersion},
                        {"Expect", expectImportant ? "Important" : "Latest"},
                        {"Language", language},
                        {"Manual", manualText(manual)}},
                       body);
}

bool BuildDownloadReq(const std::string &uuid, const std::string &devId, const std::string &fileName,
                      const std::string &date, int manual, std::string *body)
{
    if (manual < 0 || manual > 1)
        return false;
    return buildObject({{"UUID", uuid},
                        {"DevID", devId},
                        {"FileName", fileName},
                        {"Date", date},
                        {"Manual", manualText(manual)}},
                       body);
}
