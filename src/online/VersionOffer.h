#pragma once
// A version answer of the update server read as JSON.
#include <string>

struct VersionOffer {
    std::string fileName;   // strings, UTF-8
    std::string date;
    std::string devId;
    std::string fileSize;   // the rest as text, whatever JSON type the server used
    std::string fileLevel;
    std::string changeLog;
};

// True when answer is a JSON object whose "FileName", "Date" and "DevID" are strings; the other
// three members are optional here (empty when absent).
bool parseVersionOffer(const std::string &answer, VersionOffer *offer);
