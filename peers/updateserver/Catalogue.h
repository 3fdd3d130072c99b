#pragma once
// The update server's catalogue: catalogue.json in the served folder names, per DevID, the
// firmware file in that folder, its date, level and change log.
//
//   {
//     "3450014010010131800": {"FileName": "IPC_V4.02.R12.bin", "Date": "2024-05-01",
//                             "FileLevel": "Latest", "ChangeLog": "Fixes the night mode."}
//   }
#include <map>
#include <string>

struct CatalogueEntry {
    std::string fileName;   // a plain file name inside the folder
    std::string date;       // yyyy-mm-dd
    std::string level;
    std::string changeLog;
};

struct Catalogue {
    std::string folder;
    std::map<std::string, CatalogueEntry> entries;   // by DevID

    // Reads folder/catalogue.json. Every entry must name a plain file that exists in the folder,
    // with a date yyyy-mm-dd; unknown members are refused. False with *error set otherwise.
    bool load(const std::string &folderPath, std::string *error);
    std::string filePath(const CatalogueEntry &entry) const { return folder + '/' + entry.fileName; }
};

// "yyyy-mm-dd" with digits in those places.
bool isDateText(const std::string &text);
// No "/", "\", "..", control characters; not empty, not starting with ".".
bool isPlainName(const std::string &name);
