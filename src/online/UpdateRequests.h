#pragma once
// The JSON bodies of the two update-server requests, byte for byte: members in a fixed order,
// every value a JSON string, no spaces. Values are UTF-8 text; each is escaped, so no value can
// end its string early or add a member.
#include <string>

constexpr size_t kRequestBufferSize = 4096;   // a body must fit, its terminating NUL included

// {"UUID":"…","DevID":"…","DevType":"…","CurVersion":"…","Expect":"…","Language":"…","Manual":"…"}
// devType 0 "IPC", 1 "DVR", 2 "NR"; expectImportant 0 "Latest", 1 "Important"; manual 0 "False",
// 1 "True". False when an argument is outside its range or the body would not fit the buffer.
bool BuildReq(const std::string &uuid, const std::string &devId, int devType,
              const std::string &curVersion, int expectImportant, const std::string &language,
              int manual, std::string *body);

// {"UUID":"…","DevID":"…","FileName":"…","Date":"…","Manual":"…"}
bool BuildDownloadReq(const std::string &uuid, const std::string &devId, const std::string &fileName,
                      const std::string &date, int manual, std::string *body);

// text as the inside of a JSON string: '"', '\' and control characters escaped, a malformed
// UTF-8 sequence replaced by U+FFFD.
std::string jsonEscaped(const std::string &text);
